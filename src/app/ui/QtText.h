#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kp {

// UTF-8 text of the core as a Qt string, and back: the one conversion between the core's texts and the
// windows' (every window library and program includes this header).
inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace kp
