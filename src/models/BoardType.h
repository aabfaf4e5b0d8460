#pragma once

#include "vantorix/SerialNumber.h"

#include <QString>

namespace models {

// Model numbers below this are full boards, when the board code does not decide.
inline constexpr int FULL_BOARD_LIMIT = 100;

// Two SMU and two Vsense channels; a half board lacks SMU 2 and Vsense 2.
inline const QString FULL_BOARD = QStringLiteral("full");
inline const QString HALF_BOARD = QStringLiteral("half");

// "full" or "half" from the board code in the serial number's year field (65 and 72 full,
// 66 and 74 half), else from its model number.
QString boardTypeFor(const vantorix::SerialNumber& serial);

}  // namespace models
