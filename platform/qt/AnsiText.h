// Texts of the programs are bytes of the ANSI code page; Qt's are UTF-16.
// Qt 6 on Linux reads and writes "local 8-bit" text as UTF-8, whatever the
// locale, so these are the one place where the two meet.
#pragma once

#include <QString>
#include <string>

namespace platform {

inline QString FromAnsi(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string ToAnsi(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace platform
