/*
 * Packs and unpacks the five fields of a unit's 48-bit serial number and parses the unit's
 * hexadecimal reply into them. fromValue masks each field out of the value; value masks each field
 * to its width and shifts it back, so contents wider than their field lose their high bits.
 * parseSerial reads the digits, and decodeSerial turns its absent result into an error that quotes
 * the reply.
 */
#include "vantorix/SerialNumber.h"

#include "util/Failures.h"

namespace vantorix {

SerialNumber SerialNumber::fromValue(std::uint64_t value)
{
    // Example: value 0x12345 gives board number 0x2345 (9029) from the low 16 bits and week 1 from
    // the next 6 bits.
    const auto field = [value](int shift, int width) {
        return static_cast<int>((value >> shift) & ((std::uint64_t{1} << width) - 1));
    };
    return SerialNumber{field(0, 16), field(16, 6), field(22, 8), field(30, 8), field(38, 10)};
}

std::uint64_t SerialNumber::value() const
{
    // A negative content is converted to unsigned first, so -1 becomes all ones within its width.
    const auto field = [](int content, int shift, int width) {
        return (static_cast<std::uint64_t>(content) & ((std::uint64_t{1} << width) - 1)) << shift;
    };
    return field(board_number, 0, 16) | field(week, 16, 6) | field(year, 22, 8) | field(model, 30, 8) |
           field(product, 38, 10);
}

std::optional<SerialNumber> parseSerial(const QString& reply)
{
    const QStringView digits = QStringView(reply).trimmed();
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    // Only the low 48 bits hold fields; longer numbers keep their low bits.
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (u >= u'a' && u <= u'f') {
            digit = u - u'a' + 10;
        } else if (u >= u'A' && u <= u'F') {
            digit = u - u'A' + 10;
        } else {
            // A sign, a "0x" prefix or inner white space makes the reply not hexadecimal.
            return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return SerialNumber::fromValue(value);
}

SerialNumber decodeSerial(const QString& reply)
{
    if (const std::optional<SerialNumber> serial = parseSerial(reply)) {
        return *serial;
    }
    constexpr qsizetype shown = 40;
    // A reply longer than 40 characters is quoted as its first 40 and "...".
    const QString text = reply.size() > shown ? reply.left(shown) + QStringLiteral("...") : reply;
    throw util::NumberConversionError(QStringLiteral("The serial number '%1' is not a hexadecimal number").arg(text));
}

QString SerialNumber::text() const
{
    return serialText(board_number);
}

QString serialText(int board_number)
{
    // The board number is written in decimal without padding, so board 7 gives "R4417-7".
    return QStringLiteral("R4417-%1").arg(board_number);
}

}  // namespace vantorix
