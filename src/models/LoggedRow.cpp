/*
 * Packs a "yy-MM-dd HH:mm:ss" text into one decimal number and back, checking only its length, its
 * separators and that its other characters are digits, not whether it is a real time.
 */
#include "models/LoggedRow.h"

namespace models {

namespace {

// Positions of the twelve digits in "yy-MM-dd HH:mm:ss" and of the separators between them.
constexpr std::array<int, 12> digitAt{0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16};
constexpr std::array<std::pair<int, char>, 5> separatorAt{{{2, '-'}, {5, '-'}, {8, ' '}, {11, ':'}, {14, ':'}}};
constexpr int stampLength = 17;

}  // namespace

qint64 LoggedTime::pack(QStringView timestamp)
{
    if (timestamp.isEmpty()) {
        return 0;
    }
    if (timestamp.size() != stampLength) {
        return -1;
    }
    for (const auto& [at, separator] : separatorAt) {
        if (timestamp[at] != QLatin1Char(separator)) {
            return -1;
        }
    }
    // The digits are read left to right as one decimal number: "12-34-56 78:90:12" gives
    // 123456789012.
    qint64 packed = 0;
    for (const int at : digitAt) {
        const char16_t c = timestamp[at].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        packed = packed * 10 + (c - u'0');
    }
    // The +1 keeps 0 free for an empty text, so "00-00-00 00:00:00" packs to 1.
    return packed + 1;
}

QString LoggedTime::unpack(qint64 packed)
{
    // Negative values index the store's list of odd texts and are read there, not here.
    if (packed <= 0) {
        return {};
    }
    qint64 digits = packed - 1;
    QString text(stampLength, Qt::Uninitialized);
    for (const auto& [at, separator] : separatorAt) {
        text[at] = QLatin1Char(separator);
    }
    // Filled from the last digit backwards, taking the lowest decimal digit each time.
    for (auto at = digitAt.rbegin(); at != digitAt.rend(); ++at) {
        text[*at] = QLatin1Char(static_cast<char>('0' + digits % 10));
        digits /= 10;
    }
    return text;
}

}  // namespace models
