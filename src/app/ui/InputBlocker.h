#pragma once

#include <QObject>

namespace kp {

// While it lives, the program's windows take no user input: clicks, keys, wheel turns and close requests from
// the window system are dropped (not held back to be replayed later), and the cursor shows that the program is
// busy. Painting, timers and other events go on, so the windows stay drawn. Used while the configurator waits
// for another program (the updater): a click made meanwhile must not start anything once the wait is over.
class InputBlocker final : public QObject {
 public:
  InputBlocker();
  ~InputBlocker() override;
  InputBlocker(const InputBlocker&) = delete;
  InputBlocker& operator=(const InputBlocker&) = delete;

  // Whether `event` is user input that a blocker drops.
  static bool IsUserInput(const QEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kp
