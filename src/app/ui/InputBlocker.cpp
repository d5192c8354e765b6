#include "app/ui/InputBlocker.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

namespace kp {

InputBlocker::InputBlocker() {
  QCoreApplication::instance()->installEventFilter(this);
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

InputBlocker::~InputBlocker() {
  // Input that reached the queue during the wait is delivered now, while the filter still drops it.
  QCoreApplication::processEvents();
  QGuiApplication::restoreOverrideCursor();
  QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::IsUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::Drop:
      return true;
    case QEvent::Close:
      // A close request from the window system (the title bar's button); the program's own closing is not.
      return event.spontaneous();
    default:
      return false;
  }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  if (IsUserInput(*event)) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace kp
