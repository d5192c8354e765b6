#pragma once

#include <QColor>

class QLabel;
class QWidget;

namespace kp {

// The program's look: Verdana 8 points on the background colour 248, 247, 237; grey title labels.
inline const QColor kBackground{248, 247, 237};
inline const QColor kTitleGrey{128, 128, 128};

void ApplyProgramStyle(QWidget& window);
// A large grey label (the product code of the title area).
void StyleCodeLabel(QLabel& label, int pixelSize);
// A bold grey label (descriptions, step labels).
void StyleDescriptionLabel(QLabel& label);
// Places a window in the middle of the available area of its screen (every window of the program opens there,
// not over the window that opened it).
void CenterOnScreen(QWidget& window);

}  // namespace kp
