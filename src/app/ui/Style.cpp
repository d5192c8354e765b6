/*
 * Applies the program's shared font, colours and placement to windows and labels.
 */
#include "app/ui/Style.h"

#include <QScreen>

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace kp {

void ApplyProgramStyle(QWidget& window) {
  QFont font(QStringLiteral("Verdana"));
  font.setPointSize(8);
  window.setFont(font);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, kBackground);
  window.setPalette(palette);
  // Without auto-fill, the palette's Window colour would not be painted behind the window.
  window.setAutoFillBackground(true);
}

void StyleCodeLabel(QLabel& label, int pixelSize) {
  QFont font = label.font();
  font.setPixelSize(pixelSize);
  font.setBold(true);
  label.setFont(font);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, kTitleGrey);
  label.setPalette(palette);
  // Resizes the label to fit its new font, which a label placed with move rather than a layout
  // needs.
  label.adjustSize();
}

void StyleDescriptionLabel(QLabel& label) {
  QFont font = label.font();
  font.setBold(true);
  label.setFont(font);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, kTitleGrey);
  label.setPalette(palette);
}

void CenterOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // The frame geometry includes the window decoration, so the whole frame is centred, not just the
  // contents.
  QRect frame = window.frameGeometry();
  frame.moveCenter(area.center());
  window.move(frame.topLeft());
}

}  // namespace kp
