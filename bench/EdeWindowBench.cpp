// The EDE import window on a 100,000-object file: opening it reads the file and fills the grid (on the
// offscreen platform); Select All marks every object.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "EdeBenchFile.h"
#include "app/AppState.h"
#include "bacnet/ui/UImportEDEFile.h"

namespace {

// Dialogs that show nothing: the window is opened through FormShow and closed at once.
class SilentDialogs final : public kp::Dialogs {
 public:
  void Error(QWidget* /*parent*/, const QString& /*text*/) override {}
  void Information(QWidget* /*parent*/, const QString& /*text*/) override {}
  bool Question(QWidget* /*parent*/, const QString& /*text*/) override { return false; }
  std::optional<QString> OpenFile(QWidget* /*parent*/, const QString& /*caption*/, const QString& /*startDir*/,
                                  const QString& /*filter*/) override {
    return {};
  }
  std::optional<QString> SaveFile(QWidget* /*parent*/, const QString& /*caption*/, const QString& /*startDir*/,
                                  const QString& /*filter*/) override {
    return {};
  }
  int ExecModal(QDialog& window) override {
    if (auto* form = dynamic_cast<kp::TFForm*>(&window)) form->FormShow();
    return QDialog::Rejected;
  }
  void OpenUrl(const QString& /*url*/) override {}
};

struct Window {
  Window() {
    app.texts.LoadDefaultTexts();
    std::random_device random;
    file = std::filesystem::temp_directory_path() / ("kp40318-bench-" + std::to_string(random()) + ".csv");
    std::ofstream(file, std::ios::binary) << kp::bench::EdeFile(100000);
  }
  ~Window() {
    std::error_code error;
    std::filesystem::remove(file, error);
  }
  kp::AppState app;
  SilentDialogs dialogs;
  kp::TFImportEDEFile form{app, dialogs};
  std::filesystem::path file;
};

void BM_EdeWindowOpen(benchmark::State& state) {
  Window w;
  w.form.resize(863, 337);
  w.form.show();  // a visible grid, so that filling it lays out its rows
  for (auto _ : state) {
    w.form.Execute(w.file, 0);
    QApplication::processEvents();
    if (w.form.List_EDE_Var.size() != 100000 || w.form.ACG_EDE_Var->model()->rowCount() != 100000) {
      state.SkipWithError("objects missing");
    }
  }
  w.form.hide();
}
BENCHMARK(BM_EdeWindowOpen)->Unit(benchmark::kMillisecond);

void BM_EdeWindowSelectAll(benchmark::State& state) {
  Window w;
  w.form.Execute(w.file, 0);
  for (auto _ : state) {
    w.form.Btn_UnselectAllClick();
    w.form.Btn_SelectAllClick();
  }
}
BENCHMARK(BM_EdeWindowSelectAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
