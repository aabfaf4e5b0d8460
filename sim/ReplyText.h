#pragma once

#include <QByteArray>

// Numbers as the unit writes them: plain decimals, never an exponent, so that every
// client's number pattern reads them.
namespace replytext {

// The shortest digits that read back as `value`: 0.225, 2.5e-05 as 0.000025, 0 as 0.
QByteArray number(double value);
// A measured value, to six significant digits.
QByteArray reading(double value);
QByteArray flag(bool value);  // "0" or "1"
QByteArray line(const QByteArray& text);

}  // namespace replytext
