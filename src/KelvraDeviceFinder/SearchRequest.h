#pragma once

#include "KelvraDeviceFinder/FinderSettings.h"
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraDeviceFinder/UnitMap.h"

#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

namespace finder {

// A search as the command line and scripts ask for it: the network search goes to the
// addresses given, else to those of QUILLON_DISCOVERY_ADDRESS, else to those of the
// settings store; the system's serial ports are searched too unless `network_only`.
struct SearchRequest {
    std::optional<QStringList> discovery_addresses;
    bool network_only = false;

    // The finder's settings for this request (util::BadArgument when the variable holds no
    // addresses).
    FinderSettings settings(QSettings& store) const;
    // The finder that runs this search (util::BadArgument as settings()).
    KelvraDeviceFinder finder(QSettings& store) const;
    // Runs the search, blocking.
    UnitMap run(QSettings& store) const;
};

// How users see a unit: "R4417-" and its board number, as the tool bar lists it
// (vantorix::serialText, the one spelling of every front end).
QString unitName(int board_number);

}  // namespace finder
