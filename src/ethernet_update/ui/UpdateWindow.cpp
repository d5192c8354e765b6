/*
 * Runs one update job on a worker thread and mirrors its reports in the dialog. Start() launches
 * RunUpdate once with a WindowObserver, which turns each report into a queued call to a Show
 * method, so widgets are touched only on the window's thread. JobProgress turns the recorded
 * counts into row and job percentages. ShowResult ends a run: it joins the worker, stores the code
 * ExitCode() returns and turns Cancel into Close.
 */
#include "ethernet_update/ui/UpdateWindow.h"

#include <fmt/format.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/QtText.h"
#include "lang/AddedTexts.h"

namespace kp::updater {
namespace {

using kp::Q;

// Forwards the worker's reports to the window's thread.
class WindowObserver : public UpdateObserver {
 public:
  explicit WindowObserver(UpdateWindow* window) : window_(window) {}

  void OperationStarted(std::size_t index, const JobOperation& /*op*/, std::size_t bytes) override {
    Post([=](UpdateWindow* w) { w->ShowStarted(index, bytes); });
  }
  void StepProgress(std::size_t index, Step step, std::size_t done, std::size_t total) override {
    Post([=](UpdateWindow* w) { w->ShowProgress(index, step, done, total); });
  }
  void OperationFinished(std::size_t index, bool ok, const std::string& text) override {
    // `text` is a reference valid only during this call, so it becomes a QString now and that copy
    // travels with the queued call.
    Post([=, t = Q(text)](UpdateWindow* w) { w->ShowFinished(index, ok, t); });
  }
  void Note(const std::string& text) override {
    Post([t = Q(text)](UpdateWindow* w) { w->ShowNote(t); });
  }

 private:
  template <typename F>
  void Post(F call) {
    UpdateWindow* window = window_;
    // With the window as context object, Qt runs the functor later from the window thread's event
    // loop, never on the worker.
    QMetaObject::invokeMethod(
        window, [window, call] { call(window); }, Qt::QueuedConnection);
  }
  UpdateWindow* window_;
};

}  // namespace

UpdateWindow::UpdateWindow(const UpdateJob& job, const std::string& title, const std::string& problem, QWidget* parent)
    : QDialog(parent), job_(job), progress_(job) {
  setObjectName("UpdateWindow");
  setWindowTitle(Q(title.empty() ? std::string("Ethernet Update") : title));
  auto* layout = new QVBoxLayout(this);
  auto* target = new QLabel(Q(fmt::format("Converter {}", job.ipText)), this);
  layout->addWidget(target);
  auto* grid = new QGridLayout;
  for (std::size_t i = 0; i < job.operations.size(); ++i) {
    const JobOperation& op = job.operations[i];
    // Each caption is the operation name with its start address in hexadecimal, e.g. 126976 shows
    // as (0x1F000); the tool tip gives the file.
    Row row{new QLabel(Q(fmt::format("{} (0x{:X})", OperationName(op), op.startAddress)), this), new QProgressBar(this),
            new QLabel("waiting", this)};
    row.name->setToolTip(Q(op.fileName.string()));
    row.bar->setRange(0, 100);
    row.bar->setValue(0);
    const int line = static_cast<int>(i);
    grid->addWidget(row.name, line, 0);
    grid->addWidget(row.bar, line, 1);
    grid->addWidget(row.state, line, 2);
    rows.push_back(row);
  }
  layout->addLayout(grid);
  auto* whole = new QHBoxLayout;
  Bar_Job = new QProgressBar(this);
  Bar_Job->setRange(0, 100);
  Bar_Job->setValue(0);
  L_Step = new QLabel(this);
  L_Step->setMinimumWidth(200);
  whole->addWidget(Bar_Job, 1);
  whole->addWidget(L_Step);
  layout->addLayout(whole);
  L_Note = new QLabel(this);
  L_Note->setWordWrap(true);
  layout->addWidget(L_Note);
  L_Result = new QLabel(this);
  L_Result->setWordWrap(true);
  layout->addWidget(L_Result);
  Btn_Close = new QPushButton("Cancel", this);
  layout->addWidget(Btn_Close, 0, Qt::AlignRight);
  connect(Btn_Close, &QPushButton::clicked, this, &UpdateWindow::reject);
  resize(520, sizeHint().height());
  // A job that cannot be used is shown as finished at once: ShowResult sets finished_, so Start()
  // then does nothing and the button reads Close.
  if (!problem.empty()) ShowResult(kExitJobInvalid, Q(problem));
}

UpdateWindow::~UpdateWindow() {
  // The worker reads cancel_ through the pointer given to RunUpdate and uses `this`, so it must
  // stop and be joined before the members go away.
  cancel_.store(true);
  if (worker_.joinable()) worker_.join();
}

void UpdateWindow::Start(const UpdateSettings& settings) {
  // One run per window: a second call, or any call after a result (the constructor's problem
  // included), is ignored.
  if (finished_ || worker_.joinable()) return;
  worker_ = std::thread([this, settings] {
    WindowObserver observer(this);
    const UpdateOutcome outcome = RunUpdate(job_, observer, settings, &cancel_);
    QMetaObject::invokeMethod(
        this, [this, code = outcome.exitCode, text = Q(outcome.message)] { ShowResult(code, text); },
        Qt::QueuedConnection);
  });
}

void UpdateWindow::ShowStarted(std::size_t index, std::size_t bytes) {
  if (index >= rows.size()) return;
  // Indexes outside the rows are dropped here and in ShowProgress and ShowFinished, so rows[index]
  // below is in range.
  progress_.Started(index, bytes);
  rows[index].state->setText(QString("%1 bytes").arg(bytes));
}

void UpdateWindow::ShowProgress(std::size_t index, Step step, std::size_t done, std::size_t total) {
  if (index >= rows.size()) return;
  progress_.Step(index, step, done, total);
  // The row shows the operation's own percentage and the job bar the share over all operations, as
  // JobProgress computes them from what Started and Step recorded.
  rows[index].bar->setValue(progress_.OperationPercent(index));
  rows[index].state->setText(StepText(step));
  Bar_Job->setValue(progress_.JobPercent());
  L_Step->setText(Q(AddedText(Added::UpdateCurrentStep, OperationName(job_.operations[index]), StepText(step))));
}

void UpdateWindow::ShowFinished(std::size_t index, bool ok, const QString& text) {
  if (index >= rows.size()) return;
  // Only a success fills the row and moves the job bar; a failed row keeps the value it reached
  // and says failed in red.
  if (ok) {
    progress_.Finished(index);
    rows[index].bar->setValue(100);
    Bar_Job->setValue(progress_.JobPercent());
  }
  rows[index].state->setText(ok ? text : QString("failed"));
  rows[index].state->setStyleSheet(ok ? "color: rgb(0, 128, 0);" : "color: rgb(255, 0, 0);");
}

void UpdateWindow::ShowNote(const QString& text) { L_Note->setText(text); }

void UpdateWindow::ShowResult(int exitCode, const QString& message) {
  // The worker posts this call as its last step, so the join waits only for the thread to end;
  // with no worker, as for the constructor's problem, nothing is joined.
  if (worker_.joinable()) worker_.join();
  exitCode_ = exitCode;
  finished_ = true;
  // What happened on the way (a restart) is over; the result says the rest.
  L_Note->clear();
  // Only success forces the job bar to 100; on failure or cancel it stays where the last report
  // left it.
  if (exitCode == kExitSuccess) {
    Bar_Job->setValue(100);
    L_Step->setText(Q(std::string(AddedText(Added::UpdateJobDone))));
  }
  L_Result->setText(message);
  L_Result->setStyleSheet(exitCode == kExitSuccess ? "color: rgb(0, 128, 0); font-weight: bold;"
                                                   : "color: rgb(255, 0, 0); font-weight: bold;");
  Btn_Close->setText("Close");
  Btn_Close->setEnabled(true);
}

void UpdateWindow::reject() {
  // Esc and the button both land here: while a run goes on, the first press only raises cancel_
  // and disables the button, and the window stays open until ShowResult re-enables it as Close.
  if (finished_) {
    QDialog::reject();
    return;
  }
  // Cancelling: the worker stops at its next exchange and reports the result.
  cancel_.store(true);
  Btn_Close->setEnabled(false);
  L_Note->setText("Cancelling...");
}

}  // namespace kp::updater
