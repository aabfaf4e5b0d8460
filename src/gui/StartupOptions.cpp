/*
 * Reads the program's start-up options. informationRequest() spots a help or version request
 * before anything else runs, parse() takes the discovery addresses from the command line or else
 * from the environment, and finderSettings() lays them over the finder settings read from the
 * store. Malformed or missing addresses throw util::BadArgument.
 */
#include "gui/StartupOptions.h"

#include "util/AppInfo.h"
#include "util/Failures.h"

#include <QCommandLineParser>

namespace {

// Parses a comma-separated address list; text that parseAddresses() rejects throws BadArgument,
// naming where it came from: the option or the variable.
QStringList addressesOrFail(const QString& text, const QString& source)
{
    const auto addresses = finder::FinderSettings::parseAddresses(text);
    if (!addresses) {
        throw util::BadArgument(
            QStringLiteral("%1 takes IPv4 addresses such as 127.0.0.42, separated by commas, not '%2'")
                .arg(source, text));
    }
    return *addresses;
}

const char* const helpPage = R"HELP(Usage: quillon [OPTIONS]

Operates the Kelvra two-channel source-measure unit: sets output voltages, ranges and
limits, shows live voltage and current readings and plots, logs timestamped readings to
tables and files, and runs current-voltage sweeps. The unit is reached over a USB serial
port or over Ethernet (TCP port 8888). At start the program searches the USB serial ports
and sends a discovery datagram (UDP port 8889) to the local network.

Options:
  --discovery-address A[,B...]   send the network search for units to these IPv4
                                 addresses instead of the broadcast address; not stored
  -h, --help                     show this help and exit
  --version                      show the program's version and exit

The toolkit's own options, such as -platform offscreen, are accepted too; other unknown
options are ignored with a warning.

Environment:
  QUILLON_DISCOVERY_ADDRESS      the same as --discovery-address, which takes precedence

Files:
  The log is written anew at every start to "Kelvra Quillon.log" in the temporary
  directory, readable by the user only.

Serial ports:
  The USB serial ports (/dev/ttyACM*, /dev/ttyUSB*) usually belong to the group dialout.
  A user who is not in it may not open them; add the user with
  'sudo usermod -aG dialout $USER', then log out and log in again.

See also: quillon-cli(1), the same unit from the command line, and quillon-sim(1).
)HELP";

}  // namespace

// The first match wins, so 'quillon --version --help' prints the version, and nothing after '--'
// counts.
std::optional<QString> StartupOptions::informationRequest(const QStringList& arguments)
{
    // The first element is the program; "--" ends the options.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--")) {
            break;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            return helpText();
        }
        if (argument == QLatin1String("--version")) {
            // versionText() has no newline of its own, so the printed answer gets one here.
            return versionText() + QLatin1Char('\n');
        }
    }
    return std::nullopt;
}

QString StartupOptions::helpText()
{
    return QString::fromUtf8(helpPage);
}

QString StartupOptions::versionText()
{
    return QStringLiteral("quillon %1").arg(QLatin1String(util::AppInfo::VERSION));
}

StartupOptions StartupOptions::parse(const QStringList& arguments, const QProcessEnvironment& environment)
{
    const QString optionName = QString::fromLatin1(DISCOVERY_OPTION);
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(optionName, QStringLiteral("Send the unit discovery datagram to ADDRESS."),
                                        QStringLiteral("ADDRESS")));
    // parse() goes on past unknown options; only a missing value is ours to refuse.
    parser.parse(arguments);
    StartupOptions options;
    // Unknown options are kept rather than refused, so the caller can warn about them.
    options.m_ignoredOptions = parser.unknownOptionNames();
    const QString optionFlag = QStringLiteral("--") + optionName;
    // The raw argument list is checked as well, so the flag counts as named even when the parser
    // did not take it as set; a named flag with an empty or blank value is then refused.
    const bool named = arguments.contains(optionFlag) || parser.isSet(optionName);
    if (named && parser.value(optionName).trimmed().isEmpty()) {
        throw util::BadArgument(QStringLiteral("%1 needs an address").arg(optionFlag));
    }
    // The command line takes precedence: the environment variable is read only when the option is
    // absent, and a blank variable means no override.
    if (parser.isSet(optionName)) {
        options.m_discoveryAddresses = addressesOrFail(parser.value(optionName), optionFlag);
    } else {
        const QString variable = QString::fromLatin1(DISCOVERY_VARIABLE);
        const QString value = environment.value(variable).trimmed();
        if (!value.isEmpty()) {
            options.m_discoveryAddresses = addressesOrFail(value, variable);
        }
    }
    return options;
}

finder::FinderSettings StartupOptions::finderSettings(QSettings& store) const
{
    finder::FinderSettings settings = finder::FinderSettings::read(store);
    // Without an override the stored discovery addresses stay; with one they are replaced in the
    // returned copy only.
    if (m_discoveryAddresses) {
        settings.discovery_addresses = *m_discoveryAddresses;
    }
    return settings;
}
