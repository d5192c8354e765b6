#pragma once

// The updater's window: one bar for the whole job with the current step beside it, one row per operation
// with its progress, and the final result in green or red. No bar ever moves back.
// The work runs on a helper thread; its progress reaches the window through queued calls.

#include <QDialog>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ethernet_update/Updater.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kp::updater {

class UpdateWindow : public QDialog {
 public:
  // A window for `job`; Start() runs it. `problem`, when not empty, is shown as the result at once (a job
  // file that cannot be used).
  UpdateWindow(const UpdateJob& job, const std::string& title, const std::string& problem = {},
               QWidget* parent = nullptr);
  UpdateWindow(const UpdateWindow&) = delete;
  UpdateWindow& operator=(const UpdateWindow&) = delete;
  ~UpdateWindow() override;

  void Start(const UpdateSettings& settings);
  int ExitCode() const { return exitCode_; }
  bool Finished() const { return finished_; }

  // Called on the window's thread.
  void ShowStarted(std::size_t index, std::size_t bytes);
  void ShowProgress(std::size_t index, Step step, std::size_t done, std::size_t total);
  void ShowFinished(std::size_t index, bool ok, const QString& text);
  void ShowNote(const QString& text);
  void ShowResult(int exitCode, const QString& message);

  struct Row {
    QLabel* name;
    QProgressBar* bar;
    QLabel* state;
  };
  std::vector<Row> rows;
  QProgressBar* Bar_Job;
  QLabel* L_Step;
  QLabel* L_Note;
  QLabel* L_Result;
  QPushButton* Btn_Close;

 protected:
  void reject() override;

 private:
  UpdateJob job_;
  JobProgress progress_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  int exitCode_ = kExitUpdateFailed;
  bool finished_ = false;
};

}  // namespace kp::updater
