#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSettings;

namespace finder {

// Where the finder looks: the addresses the discovery datagram goes to and the maker's USB
// vendor identifiers. Stored in the settings group GROUP; the start-up may override the
// addresses for one run (tests and the demo point them at loopback).
struct FinderSettings {
    static constexpr const char* GROUP = "KelvraDeviceFinder";
    static constexpr const char* DISCOVERY_ADDRESS_KEY = "discovery_address";
    static constexpr const char* KELVRA_VIDS_KEY = "kelvra_vids";
    // The maker's USB vendor identifier until the store says otherwise.
    static constexpr int DEFAULT_KELVRA_VID = 0x3A71;

    // The limited broadcast by default: every unit on the local network answers it.
    QStringList discovery_addresses{QStringLiteral("255.255.255.255")};
    QList<int> kelvra_vids{DEFAULT_KELVRA_VID};

    // Reads the group from the store. A value that does not parse is logged and the
    // default kept, so a damaged store never stops the search.
    static FinderSettings read(QSettings& store);

    // "A" or "A,B,...": IPv4 addresses in dotted form, blanks around each allowed. Absent
    // for anything else, an empty text included.
    static std::optional<QStringList> parseAddresses(const QString& text);
    // A list of 16-bit identifiers, or one text of them separated by commas; each decimal or
    // hexadecimal with "0x". Absent when any of them does not fit.
    static std::optional<QList<int>> parseIdentifiers(const QVariant& value);

    bool operator==(const FinderSettings& other) const = default;
};

}  // namespace finder
