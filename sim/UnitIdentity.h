#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the unit says about itself: versions, serial-number fields, MAC address.
struct UnitIdentity {
    QString hardware = QStringLiteral("1.2.0");
    QString firmware = QStringLiteral("2.4.1");
    int boardNumber = 1234;  // 16 bits
    int week = 20;           // 6 bits
    int boardCode = 65;      // the `year` field, 8 bits
    int model = 5;           // 8 bits
    int product = 2;         // 10 bits
    QString mac;             // empty: derived from the board number
    QString productId = QStringLiteral("V-610");

    std::uint64_t serialNumber() const;
    // Upper-case hexadecimal, no prefix: 81521404D2.
    QByteArray serialText() const;
    QString macText() const;
    // Firmware 2.4.0 and later switch the fan with the "mode" commands.
    bool hasFanModeCommands() const;
    // The largest current range is 150 mA before firmware 2.4.0, 200 mA after.
    bool hasLargeTopRange() const { return hasFanModeCommands(); }
};
