#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vantorix {

// The fields of a unit's 48-bit serial number, from the least significant bit: board
// number (16 bits), week (6), year (8; the board code for this program's units), model (8)
// and product (10).
struct SerialNumber {
    int board_number = 0;
    int week = 0;
    int year = 0;
    int model = 0;
    int product = 0;

    bool operator==(const SerialNumber& other) const = default;

    static SerialNumber fromValue(std::uint64_t value);
    std::uint64_t value() const;
    // serialText(board_number).
    QString text() const;
};

// The unit's serial number as every front end spells it, the tool bar, the status bar,
// the command line, Python and the files' context alike: "R4417-" and the board number,
// "R4417-1234".
QString serialText(int board_number);

// Decodes the unit's reply to "serial": hexadecimal digits in either case, surrounding
// white space allowed. Fails with util::NumberConversionError otherwise (an empty reply
// included).
SerialNumber decodeSerial(const QString& reply);
// The same without a failure: absent when the reply is not hexadecimal.
std::optional<SerialNumber> parseSerial(const QString& reply);

}  // namespace vantorix
