/*
 * Derives what the unit reports from its identity fields: a packed serial number and its
 * hexadecimal text, a MAC address, and whether the firmware is at least 2.4.0.
 */
#include "UnitIdentity.h"

#include <QRegularExpression>
#include <QStringList>

std::uint64_t UnitIdentity::serialNumber() const
{
    // Each field is masked to its `width` bits before it is shifted, so it cannot spill into its
    // neighbour: week 70 with width 6 gives 70 & 63 = 6.
    const auto field = [](int value, int width) { return static_cast<std::uint64_t>(value) & ((1ULL << width) - 1); };
    return field(boardNumber, 16) | field(week, 6) << 16 | field(boardCode, 8) << 22 | field(model, 8) << 30 |
           field(product, 10) << 38;
}

QByteArray UnitIdentity::serialText() const
{
    return QByteArray::number(static_cast<qulonglong>(serialNumber()), 16).toUpper();
}

QString UnitIdentity::macText() const
{
    // A stored MAC is returned as given. Otherwise board number 1234 (0x04D2) gives
    // 02:4B:00:00:04:D2.
    if (!mac.isEmpty()) {
        return mac;
    }
    // A locally administered address that tells simulated units apart by board number.
    return QStringLiteral("02:4B:00:00:%1:%2")
        .arg((boardNumber >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(boardNumber & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool UnitIdentity::hasFanModeCommands() const
{
    // Leading numeric segments only: "2.4.0rc1" counts as 2.4.0, text that is no version as 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*v?(\\d+(?:\\.\\d+)*)"));
    const auto match = leading.match(firmware);
    const QStringList parts = match.hasMatch() ? match.captured(1).split(QLatin1Char('.')) : QStringList{};
    const int threshold[] = {2, 4, 0};
    // The parts are compared in turn and the first difference decides: 2.4.1 is later and 2.3.9
    // earlier. 2.4 equals 2.4.0, so it counts.
    for (int i = 0; i < 3; ++i) {
        const int value = i < parts.size() ? parts[i].toInt() : 0;
        if (value != threshold[i]) {
            return value > threshold[i];
        }
    }
    return true;
}
