// The yardstick of the configurator's start-up (bench/startup.sh): an empty dialog of the main window's size
// with ten buttons, ended the same way the configurator is under KP_QUIT_WHEN_SHOWN=1, as soon as it has been
// painted the first time.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>

namespace {

class QuitWhenShown final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The paint is put on the screen once this event is handled; the program ends on the next turn.
    if (event->type() == QEvent::Paint && !quitting_) {
      quitting_ = true;
      startTimer(0);
    }
    return QObject::eventFilter(watched, event);
  }
  void timerEvent(QTimerEvent* /*event*/) override { QCoreApplication::exit(0); }

 private:
  bool quitting_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setFixedSize(694, 440);
  for (int i = 0; i < 10; ++i) {
    auto* button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &dialog);
    button->setGeometry(80 + (i % 2) * 178, 112 + (i / 2) * 44, 170, 36);
  }
  QuitWhenShown quitWhenShown;
  dialog.installEventFilter(&quitWhenShown);
  dialog.show();
  return QApplication::exec();
}
