/*
 * Turns values into the text of replies; a measured value is first rounded to six significant
 * digits, then written in plain decimals without an exponent.
 */
#include "ReplyText.h"

#include <QLocale>
#include <QString>

#include <cmath>

namespace replytext {

QByteArray number(double value)
{
    if (!std::isfinite(value)) {
        return QByteArrayLiteral("0");
    }
    // Adding 0.0 turns -0.0 into 0.0.
    return QString::number(value + 0.0, 'f', QLocale::FloatingPointShortest).toLatin1();
}

QByteArray reading(double value)
{
    // Rounds through text: 1.23456789 becomes 1.23457, while 1.5e-7 stays 1.5e-7 and is then
    // written as 0.00000015.
    return number(QString::number(value, 'g', 6).toDouble());
}

QByteArray flag(bool value)
{
    return value ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}

QByteArray line(const QByteArray& text)
{
    return text + '\n';
}

}  // namespace replytext
