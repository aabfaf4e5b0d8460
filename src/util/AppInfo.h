#pragma once

#include <QString>

namespace util::AppInfo {

inline constexpr const char* ORGANISATION = "Kelvra";
inline constexpr const char* APPLICATION = "Quillon";
inline constexpr const char* VERSION = "2.0.2";

// "Kelvra Quillon", as the log file, error dialogs and the title name the program.
inline QString softwareName()
{
    return QStringLiteral("Kelvra Quillon");
}
// "Kelvra Quillon 2.0.2"
inline QString windowTitle()
{
    return softwareName() + QLatin1Char(' ') + QLatin1String(VERSION);
}

}  // namespace util::AppInfo
