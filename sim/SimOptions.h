#pragma once

#include "FaultInjector.h"
#include "LoadModel.h"
#include "TransistorModel.h"
#include "UnitIdentity.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

// Everything the command line decides.
struct SimOptions {
    QHostAddress address{QStringLiteral("127.0.0.1")};
    quint16 port = 8888;
    quint16 discoveryPort = 8889;
    QString serialLink;
    int serialBaud = 9600;
    QString commandLogPath;
    UnitIdentity identity;
    std::array<LoadModel, 2> loads{LoadModel::resistor(1000.0), LoadModel::resistor(1000.0)};
    // A transistor across both channels instead of the two loads.
    std::optional<TransistorModel> transistor;
    int resetTimeMs = 5000;
    FaultSettings faults;
    std::chrono::milliseconds idleGap{3};
    bool noise = true;
    std::uint64_t seed = 0;
    bool verbose = false;

    // Prints help or a usage error and ends the program when the arguments ask for that.
    static SimOptions fromArguments(const QStringList& arguments);
};
