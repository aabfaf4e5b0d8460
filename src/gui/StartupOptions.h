#pragma once

#include "KelvraDeviceFinder/FinderSettings.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

class QSettings;

// What the command line and the environment decide for one run. The discovery address
// comes from --discovery-address, else from QUILLON_DISCOVERY_ADDRESS, else from the
// settings store; the override is not stored.
class StartupOptions {
public:
    static constexpr const char* DISCOVERY_OPTION = "discovery-address";
    static constexpr const char* DISCOVERY_VARIABLE = "QUILLON_DISCOVERY_ADDRESS";

    // Fails with util::BadArgument, whose message is meant for the user, when the option
    // lacks its value or an address given is not IPv4. Unknown options are collected, not
    // refused: the desktop may pass some.
    static StartupOptions parse(const QStringList& arguments, const QProcessEnvironment& environment);

    // What -h/--help or --version asks to be printed instead of starting the program; nothing
    // when neither is given. It needs no application object, so that it works where there
    // is no display.
    static std::optional<QString> informationRequest(const QStringList& arguments);
    static QString helpText();
    // "quillon 2.0.2"
    static QString versionText();

    // The stored finder settings with this run's overrides applied.
    finder::FinderSettings finderSettings(QSettings& store) const;

    const std::optional<QStringList>& discoveryAddresses() const { return m_discoveryAddresses; }
    const QStringList& ignoredOptions() const { return m_ignoredOptions; }

private:
    std::optional<QStringList> m_discoveryAddresses;
    QStringList m_ignoredOptions;
};
