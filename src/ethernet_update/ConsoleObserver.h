#pragma once

// The updater's progress as lines of text, for a run without a display.

#include <cstddef>
#include <ostream>
#include <string>

#include "ethernet_update/Updater.h"

namespace kp::updater {

class ConsoleObserver : public UpdateObserver {
 public:
  ConsoleObserver(std::ostream& out, std::size_t operationCount) : out_(out), count_(operationCount) {}

  void OperationStarted(std::size_t index, const JobOperation& op, std::size_t bytes) override;
  void StepProgress(std::size_t index, Step step, std::size_t done, std::size_t total) override;
  void OperationFinished(std::size_t index, bool ok, const std::string& text) override;
  void Note(const std::string& text) override;

 private:
  std::ostream& out_;
  std::size_t count_;
  int lastQuarter_ = -1;
};

}  // namespace kp::updater
