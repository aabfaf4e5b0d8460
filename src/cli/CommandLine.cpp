/*
 * Turns quillon-cli's argument list into an Invocation. The first argument picks help, version or
 * a command, and that command's parser reads the rest, throwing a UsageError with a message for
 * anything it cannot accept. Commands that talk to a unit first pass through withSerialAddress,
 * which lifts out a --serial option and puts the resolved device in front as the address. list and
 * info use OptionParser. set is read by position and checks its value with the parser for the
 * named channel and setting. parseTableTarget settles where measure and iv put their rows.
 */
#include "cli/CommandLine.h"

#include "KelvraDeviceFinder/FinderSettings.h"
#include "cli/CliFailures.h"
#include "cli/HelpTexts.h"
#include "cli/OptionParser.h"
#include "cli/ValueParsing.h"
#include "models/SettingBounds.h"

#include <QFileInfo>

#include <utility>

namespace cli {

namespace {

bool isHelp(const QString& argument)
{
    // The bare word help counts too, so "quillon-cli set help" asks for set's help.
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") || argument == QLatin1String("help");
}

}  // namespace

Invocation parseCommandLine(const QStringList& arguments)
{
    // An empty list is a usage mistake, not a request for help.
    if (arguments.isEmpty()) {
        throw UsageError(QStringLiteral("no command given; try 'quillon-cli --help'"));
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    // Only the first argument is tested here; help given after a command is left to that command's
    // parser.
    if (isHelp(command)) {
        return HelpRequest{help::general()};
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-V")) {
        return VersionRequest{};
    }
    if (command == QLatin1String("list")) {
        return parseList(rest);
    }
    if (command == QLatin1String("info")) {
        return parseInfo(withSerialAddress(rest, command));
    }
    if (command == QLatin1String("set")) {
        return parseSet(withSerialAddress(rest, command));
    }
    if (command == QLatin1String("measure")) {
        return parseMeasure(withSerialAddress(rest, command));
    }
    if (command == QLatin1String("iv")) {
        return parseIv(withSerialAddress(rest, command));
    }
    // An unknown argument starting with '-' is called an option in the message; any other word is
    // called a command.
    if (command.startsWith(QLatin1Char('-'))) {
        throw UsageError(QStringLiteral("unknown option '%1'; try 'quillon-cli --help'").arg(command));
    }
    throw UsageError(QStringLiteral("unknown command '%1'; try 'quillon-cli --help'").arg(command));
}

QStringList withSerialAddress(const QStringList& arguments, const QString& command)
{
    const QString option = QStringLiteral("--serial");
    QStringList rest;
    std::optional<QString> port;
    // One pass removes both the two-word and the "=" forms; every other argument keeps its order
    // in rest.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        std::optional<QString> given;
        if (argument == option) {
            // "--serial" as the last argument has no path to take.
            if (i + 1 >= arguments.size()) {
                throw UsageError(QStringLiteral("%1: --serial takes the path of the unit's serial port").arg(command));
            }
            given = arguments.at(++i);
        } else if (argument.startsWith(option + QLatin1Char('='))) {
            given = argument.mid(option.size() + 1);
        } else {
            rest << argument;
            continue;
        }
        // A second --serial fails even when it names the same port.
        if (port) {
            throw UsageError(QStringLiteral("%1: --serial is given twice").arg(command));
        }
        port = *given;
    }
    // Without --serial the arguments go on unchanged, so ADDRESS stays the first argument as
    // typed.
    if (!port) {
        return arguments;
    }
    // The address rule knows a serial port by its place in /dev; the device a link leads to
    // is there.
    const QString device = QFileInfo(*port).canonicalFilePath();
    // canonicalFilePath is empty when the path, or any link on the way to it, does not exist.
    if (device.isEmpty()) {
        throw UsageError(QStringLiteral("%1: --serial: %2 does not exist").arg(command, *port));
    }
    // The resolved path must lie under /dev and be neither a directory nor a regular file. A link
    // in /tmp to /dev/pts/3 passes; a regular file, or /dev itself, is refused.
    if (!device.startsWith(QLatin1String("/dev/")) || !QFileInfo(device).exists() || QFileInfo(device).isDir() ||
        QFileInfo(device).isFile()) {
        throw UsageError(QStringLiteral("%1: --serial: %2 is not a serial port").arg(command, *port));
    }
    // The device goes first, where the command parsers expect ADDRESS. With /tmp/p linked to
    // /dev/pts/3, ["--foo", "--serial", "/tmp/p"] becomes ["/dev/pts/3", "--foo"].
    return QStringList{device} + rest;
}

Invocation parseList(const QStringList& arguments)
{
    OptionParser parser(QStringLiteral("list"),
                        {QCommandLineOption(QStringLiteral("discovery-address"), QString(), QStringLiteral("A")),
                         QCommandLineOption(QStringLiteral("network-only"))});
    // A false return from parse is answered with the command's help text instead of options.
    if (!parser.parse(arguments, 0)) {
        return HelpRequest{help::list()};
    }
    ListOptions options;
    options.network_only = parser.isSet(QStringLiteral("network-only"));
    if (const std::optional<QString> text = parser.value(QStringLiteral("discovery-address"))) {
        // parseAddresses gives nothing for text it cannot read, and then the whole option is
        // refused.
        options.discovery_addresses = finder::FinderSettings::parseAddresses(*text);
        if (!options.discovery_addresses) {
            throw UsageError(
                QStringLiteral("--discovery-address takes IPv4 addresses separated by commas, not '%1'").arg(*text));
        }
    }
    return options;
}

Invocation parseInfo(const QStringList& arguments)
{
    OptionParser parser(QStringLiteral("info"), {});
    if (!parser.parse(arguments, 1)) {
        return HelpRequest{help::info()};
    }
    return InfoOptions{requireAddress(parser.positional().at(0), QStringLiteral("info"))};
}

Invocation parseSet(const QStringList& arguments)
{
    // Read by hand: a negative VALUE such as -0.5 must not be taken for an option.
    if (std::any_of(arguments.begin(), arguments.end(), isHelp)) {
        return HelpRequest{help::set()};
    }
    // The count is checked only after help, so "set smu1 --help" shows help rather than the count
    // error.
    if (arguments.size() != 4) {
        throw UsageError(QStringLiteral("set takes ADDRESS CHANNEL SETTING VALUE; try 'quillon-cli set --help'"));
    }
    SetOptions options;
    options.address = requireAddress(arguments.at(0), QStringLiteral("set"));
    // Channel and setting are trimmed and lower-cased, so "SMU1 Voltage" matches; the value is
    // passed on as typed.
    options.channel = arguments.at(1).trimmed().toLower();
    options.setting = arguments.at(2).trimmed().toLower();
    const QString& value = arguments.at(3);
    const QString name = options.channel + QLatin1Char(' ') + options.setting;
    const bool smu = options.channel == QLatin1String("smu1") || options.channel == QLatin1String("smu2");
    const bool vsense = options.channel == QLatin1String("vsense1") || options.channel == QLatin1String("vsense2");
    const bool unit = options.channel == QLatin1String("unit");
    if (!smu && !vsense && !unit) {
        throw UsageError(
            QStringLiteral("unknown channel '%1': smu1, smu2, vsense1, vsense2 or unit").arg(arguments.at(1)));
    }
    const QString& setting = options.setting;
    // Settings are paired with channels here. enabled and osr apply to SMU and vsense channels;
    // range, voltage and both limits to SMUs only; fan, leds and shutter to unit only. Any other
    // pair falls to the last branch.
    if ((smu || vsense) && setting == QLatin1String("enabled")) {
        options.value = parseSwitch(value, name);
    } else if ((smu || vsense) && setting == QLatin1String("osr")) {
        options.value = parseSamplingRate(value, name);
    } else if (smu && setting == QLatin1String("range")) {
        options.value = parseCurrentRange(value, name);
    } else if (smu && setting == QLatin1String("voltage")) {
        options.value = parseBounded(value, name, -models::MAX_VOLTAGE, models::MAX_VOLTAGE, QStringLiteral("V"));
    } else if (smu && (setting == QLatin1String("vlimit") || setting == QLatin1String("ilimit"))) {
        const bool voltage = setting == QLatin1String("vlimit");
        // The unit's present range is not known before it is opened: any range's bounds.
        const auto [low, high] = voltage ? std::pair{0.0, models::MAX_VOLTAGE} : models::currentLimitBounds(0);
        // The low bound may admit zero, so a limit that is not above zero is refused separately
        // below.
        const double limit = parseBounded(value, name, low, high, voltage ? QStringLiteral("V") : QStringLiteral("A"));
        if (limit <= 0) {
            throw UsageError(models::limitRefusal(name, value));
        }
        options.value = limit;
    } else if (unit && (setting == QLatin1String("fan") || setting == QLatin1String("leds") ||
                        setting == QLatin1String("shutter"))) {
        options.value = parseSwitch(value, name);
    } else {
        // The message echoes the setting as the user typed it, not the lower-cased form.
        throw UsageError(QStringLiteral("%1 has no setting '%2'; try 'quillon-cli set --help'")
                             .arg(options.channel, arguments.at(2)));
    }
    return options;
}

TableTarget parseTableTarget(const std::optional<QString>& output, const std::optional<QString>& format)
{
    TableTarget target;
    // With --output the file name's suffix decides the form, so --format alongside it is refused.
    if (output) {
        if (format) {
            throw UsageError(QStringLiteral("--format is for standard output; the name given to --output decides "
                                            "the form of the file"));
        }
        const QString name = QFileInfo(*output).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The suffix is taken from the last dot of the file name alone, with case as typed.
        // "run.data.csv" gives ".csv"; "RUN.CSV" gives ".CSV" and is refused; "run" gives an empty
        // suffix.
        const QString suffix = dot < 0 ? QString() : name.mid(dot);
        if (suffix != QLatin1String(".csv") && suffix != QLatin1String(".txt")) {
            throw UsageError(
                QStringLiteral("--output: Invalid file type: %1. The name must end in .csv or .txt.").arg(suffix));
        }
        target.path = *output;
        target.format = suffix == QLatin1String(".csv") ? TableTarget::Format::Csv : TableTarget::Format::Text;
        return target;
    }
    // Without --output no path is set, and --format, when given, must be exactly "csv" or "txt".
    if (format) {
        if (*format == QLatin1String("csv")) {
            target.format = TableTarget::Format::Csv;
        } else if (*format == QLatin1String("txt")) {
            target.format = TableTarget::Format::Text;
        } else {
            throw UsageError(QStringLiteral("--format takes csv or txt, not '%1'").arg(*format));
        }
    }
    return target;
}

}  // namespace cli
