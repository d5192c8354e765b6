// The updater's window on the offscreen platform: progress rows, the final result in green or red, the
// Cancel button, against the simulator running in this process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <thread>

#include "ethernet_update/JobFixture.h"
#include "ethernet_update/ServedSim.h"
#include "ethernet_update/ui/UpdateWindow.h"
#include "support/TempDir.h"

namespace kp::updater {
namespace {

UpdateJob JobFor(const test::TempDir& dir, const sim::Ports& ports) {
  test::WriteBankPair(dir.Path(), 0, 0);
  UpdateJob job = test::EmptyJob(ports);
  job.operations = {test::Operation(ports, dir / "bank2.bin", 0x59800, false),
                    test::Operation(ports, dir / "bank1.bin", 0x68000, true)};
  return job;
}

void WaitUntilFinished(const UpdateWindow& window) {
  for (int i = 0; i < 6000 && !window.Finished(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  QApplication::processEvents();
}

TEST(UpdateWindow, ShowsEveryOperationAndASuccessInGreen) {
  test::TempDir dir;
  test::ServedSim sim;
  UpdateWindow window(JobFor(dir, sim.Ports()), "Quorvane - KP40318 Ethernet Update");
  EXPECT_EQ(window.windowTitle(), "Quorvane - KP40318 Ethernet Update");
  ASSERT_EQ(window.rows.size(), 2U);
  EXPECT_EQ(window.rows[0].name->text(), "Bank 2 (0x59800)");
  EXPECT_EQ(window.rows[1].name->text(), "Bank 1 (0x68000)");
  EXPECT_EQ(window.Btn_Close->text(), "Cancel");
  window.Start({});
  WaitUntilFinished(window);
  ASSERT_TRUE(window.Finished());
  EXPECT_EQ(window.ExitCode(), 0);
  EXPECT_EQ(window.L_Result->text(), "The update succeeded: 2 operations written and verified.");
  EXPECT_NE(window.L_Result->styleSheet().indexOf("rgb(0, 128, 0)"), -1);
  for (const auto& row : window.rows) {
    EXPECT_EQ(row.bar->value(), 100);
    EXPECT_EQ(row.state->text(), "written and verified");
  }
  EXPECT_EQ(window.Btn_Close->text(), "Close");
}

// One bar for the whole job that only moves forward, the step named beside it; no operation's bar drops back
// to 0 at a new step; the line about the restart is gone when the job is done.
TEST(UpdateWindow, TheBarsOnlyMoveForwardAndTheRestartLineGoesAtTheEnd) {
  test::TempDir dir;
  test::ServedSim sim;  // in its application: the updater restarts it into its boot loader
  UpdateWindow window(JobFor(dir, sim.Ports()), "");
  std::vector<std::vector<int>> values(window.rows.size() + 1);
  QObject::connect(window.Bar_Job, &QProgressBar::valueChanged, [&](int v) { values.back().push_back(v); });
  for (std::size_t i = 0; i < window.rows.size(); ++i) {
    QObject::connect(window.rows[i].bar, &QProgressBar::valueChanged, [&values, i](int v) { values[i].push_back(v); });
  }
  window.Start({});
  for (int i = 0; i < 6000 && !window.Finished(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  QApplication::processEvents();
  ASSERT_TRUE(window.Finished());
  ASSERT_EQ(window.ExitCode(), 0) << window.L_Result->text().toStdString();
  for (const auto& bar : values) {
    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << ::testing::PrintToString(bar);
    EXPECT_EQ(bar.back(), 100);
  }
  EXPECT_GT(values.back().size(), 3U);  // the job's bar moved in steps, not at once at the end
  // "The application is restarting the converter into its boot loader." was shown on the way.
  EXPECT_EQ(window.L_Note->text(), "");
  EXPECT_EQ(window.L_Step->text(), "done");

  // A new step starts at 0 of its units: the bars stay where they were, the step beside the job's bar changes.
  UpdateWindow shown(JobFor(dir, sim.Ports()), "");
  shown.ShowStarted(0, 10240);
  shown.ShowProgress(0, Step::Write, 10, 10);
  EXPECT_EQ(shown.L_Step->text(), "Bank 2: writing");
  const int row = shown.rows[0].bar->value();
  const int job = shown.Bar_Job->value();
  EXPECT_GT(row, 50);
  EXPECT_GT(job, 20);
  shown.ShowProgress(0, Step::Verify, 0, 10);
  EXPECT_EQ(shown.L_Step->text(), "Bank 2: verifying");
  EXPECT_EQ(shown.rows[0].bar->value(), row);
  EXPECT_EQ(shown.Bar_Job->value(), job);
}

TEST(UpdateWindow, AnAbsentConverterIsAFailureInRed) {
  test::TempDir dir;
  test::ServedSim silent(test::ServedSim::Quick(), false);  // its ports are taken, but nothing answers
  UpdateWindow window(JobFor(dir, silent.Ports()), "");
  UpdateSettings quick;
  quick.probeTimeout = std::chrono::milliseconds(20);
  quick.connectRounds = 1;
  window.Start(quick);
  WaitUntilFinished(window);
  ASSERT_TRUE(window.Finished());
  EXPECT_EQ(window.ExitCode(), kExitUpdateFailed);
  EXPECT_TRUE(window.L_Result->text().startsWith("Bank 2: the converter at 127.0.0.1 does not answer"))
      << window.L_Result->text().toStdString();
  EXPECT_NE(window.L_Result->styleSheet().indexOf("rgb(255, 0, 0)"), -1);
  EXPECT_EQ(window.rows[0].state->text(), "failed");
  EXPECT_EQ(window.rows[1].state->text(), "waiting");
}

TEST(UpdateWindow, CancelStopsTheWorkAndSaysSo) {
  test::TempDir dir;
  test::ServedSim silent(test::ServedSim::Quick(), false);
  UpdateWindow window(JobFor(dir, silent.Ports()), "");
  window.Start({});
  window.Btn_Close->click();
  EXPECT_FALSE(window.Btn_Close->isEnabled());
  WaitUntilFinished(window);
  ASSERT_TRUE(window.Finished());
  EXPECT_EQ(window.ExitCode(), kExitUpdateFailed);
  EXPECT_EQ(window.L_Result->text(), "The update was cancelled.");
  EXPECT_TRUE(window.Btn_Close->isEnabled());
}

TEST(UpdateWindow, AnUnusableJobIsShownAtOnce) {
  UpdateWindow window(UpdateJob{}, "", "The job file /x/Ethernet_Update.xml is missing.");
  EXPECT_TRUE(window.Finished());
  EXPECT_EQ(window.ExitCode(), kExitJobInvalid);
  EXPECT_EQ(window.L_Result->text(), "The job file /x/Ethernet_Update.xml is missing.");
  EXPECT_EQ(window.Btn_Close->text(), "Close");
}

}  // namespace
}  // namespace kp::updater
