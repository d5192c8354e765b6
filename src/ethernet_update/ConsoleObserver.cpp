/*
 * Prints the updater's progress as lines of text: "[n/count]" lines, numbered from one, open and
 * close each operation, and step lines come between them. The one piece of state is in
 * StepProgress: the last quarter printed, which is reset whenever a step reports done equal to
 * zero.
 */
#include "ethernet_update/ConsoleObserver.h"

#include <fmt/format.h>

namespace kp::updater {

void ConsoleObserver::OperationStarted(std::size_t index, const JobOperation& op, std::size_t bytes) {
  out_ << fmt::format("[{}/{}] {}: {} ({} bytes) to 0x{:X}", index + 1, count_, OperationName(op), op.fileName.string(),
                      bytes, op.startAddress)
       << std::endl;
}

void ConsoleObserver::StepProgress(std::size_t /*index*/, Step step, std::size_t done, std::size_t total) {
  if (done == 0) {
    lastQuarter_ = 0;
    if (total > 1) {
      const char* unit = step == Step::Erase ? "sectors" : "blocks";
      out_ << fmt::format("  {} ({} {})", StepText(step), total, unit) << std::endl;
    } else {
      out_ << "  " << StepText(step) << std::endl;
    }
    return;
  }
  if (total <= 1) return;
  // Every quarter of a long step.
  const int quarter = static_cast<int>(done * 4 / total);
  if (quarter > lastQuarter_) {
    lastQuarter_ = quarter;
    out_ << fmt::format("  {} {}%", StepText(step), quarter * 25) << std::endl;
  }
}

void ConsoleObserver::OperationFinished(std::size_t index, bool ok, const std::string& text) {
  out_ << fmt::format("[{}/{}] {}", index + 1, count_, ok ? "OK: " + text : "FAILED") << std::endl;
}

void ConsoleObserver::Note(const std::string& text) { out_ << "  " << text << std::endl; }

}  // namespace kp::updater
