/*
 * Parses the arguments of measure into MeasureOptions. parseMeasure takes one or more unit
 * addresses and rejects repeats. It then reads the channel list, the count or the duration, the
 * output target and the context flag. requireListed runs once the channels are known and before
 * the per-channel settings are read, so a setting for an unlisted channel fails instead of being
 * dropped. Every mistake becomes a UsageError, and --help returns a HelpRequest instead.
 */
#include "cli/CliFailures.h"
#include "cli/CommandLine.h"
#include "cli/HelpTexts.h"
#include "cli/OptionParser.h"
#include "cli/ValueParsing.h"
#include "models/SettingBounds.h"

namespace cli {

namespace {

// These are the channel names --channels accepts, in lower case; requireListed also walks them to
// find settings given for channels that stay off.
const QStringList channelWords{QStringLiteral("smu1"), QStringLiteral("smu2"), QStringLiteral("vsense1"),
                               QStringLiteral("vsense2")};

// Each valued option takes exactly one value, shown under its value name. The two loops give five
// settings per SMU, from smu1-voltage to smu2-ilimit, so ten in all, plus one osr option per
// vsense channel. --no-context takes no value.
QList<QCommandLineOption> measureOptions()
{
    const auto valued = [](const QString& name, const char* valueName) {
        return QCommandLineOption(name, QString(), QString::fromLatin1(valueName));
    };
    QList<QCommandLineOption> options{
        valued(QStringLiteral("channels"), "LIST"), valued(QStringLiteral("count"), "N"),
        valued(QStringLiteral("duration"), "S"),    valued(QStringLiteral("output"), "FILE"),
        valued(QStringLiteral("format"), "FORMAT"),
    };
    options << QCommandLineOption(QStringLiteral("no-context"));
    for (const char* smu : {"smu1", "smu2"}) {
        for (const char* setting : {"voltage", "range", "osr", "vlimit", "ilimit"}) {
            options << valued(QStringLiteral("%1-%2").arg(QLatin1String(smu), QLatin1String(setting)), "VALUE");
        }
    }
    options << valued(QStringLiteral("vsense1-osr"), "O") << valued(QStringLiteral("vsense2-osr"), "O");
    return options;
}

// Splits the text on commas, then trims and lower-cases each part, so " SMU1,smu2,smu1" gives smu1
// and smu2 in first-seen order. An empty part, as after a trailing comma, is not a channel word
// and fails.
QStringList parseChannels(const QString& text)
{
    QStringList channels;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString word = part.trimmed().toLower();
        if (!channelWords.contains(word)) {
            throw UsageError(
                QStringLiteral("--channels takes smu1, smu2, vsense1 and vsense2 separated by commas, not '%1'")
                    .arg(part.trimmed()));
        }
        if (!channels.contains(word)) {
            channels << word;
        }
    }
    return channels;
}

SmuOverrides parseSmuOverrides(const OptionParser& parser, const QString& smu)
{
    SmuOverrides overrides;
    const auto name = [&smu](const char* setting) { return smu + QLatin1Char('-') + QLatin1String(setting); };
    // Parses the setting's value in volts between `low` and MAX_VOLTAGE, naming the option in any
    // message; the voltage itself may go down to -MAX_VOLTAGE.
    const auto volts = [&](const char* setting, double low) {
        return parseBounded(*parser.value(name(setting)), OptionParser::optionName(name(setting)), low,
                            models::MAX_VOLTAGE, QStringLiteral("V"));
    };
    if (parser.isSet(name("voltage"))) {
        overrides.voltage = volts("voltage", -models::MAX_VOLTAGE);
    }
    if (const auto text = parser.value(name("range"))) {
        overrides.i_range = parseCurrentRange(*text, OptionParser::optionName(name("range")));
    }
    if (const auto text = parser.value(name("osr"))) {
        overrides.osr = parseSamplingRate(*text, OptionParser::optionName(name("osr")));
    }
    if (parser.isSet(name("vlimit"))) {
        // A limit of 0 V or below would trip the channel at once.
        overrides.v_limit = volts("vlimit", 0.0);
        if (*overrides.v_limit <= 0) {
            throw UsageError(
                models::limitRefusal(OptionParser::optionName(name("vlimit")), *parser.value(name("vlimit"))));
        }
    }
    if (const auto text = parser.value(name("ilimit"))) {
        // Checked against the range it goes with; the range on the unit is not known here.
        const auto [low, high] = models::currentLimitBounds(overrides.i_range.value_or(0));
        overrides.i_limit =
            parseBounded(*text, OptionParser::optionName(name("ilimit")), low, high, QStringLiteral("A"));
    }
    return overrides;
}

// A setting for a channel that is not switched on would be silently ignored.
void requireListed(const OptionParser& parser, const QStringList& channels)
{
    // Walks every channel word rather than the given list, checking five settings for each
    // unlisted SMU and only osr for each unlisted vsense channel. For example, --channels smu1
    // with --smu2-voltage 1 fails, naming --smu2-voltage and smu2.
    for (const QString& channel : channelWords) {
        if (channels.contains(channel)) {
            continue;
        }
        const QStringList settings =
            channel.startsWith(QLatin1String("smu"))
                ? QStringList{QStringLiteral("voltage"), QStringLiteral("range"), QStringLiteral("osr"),
                              QStringLiteral("vlimit"), QStringLiteral("ilimit")}
                : QStringList{QStringLiteral("osr")};
        for (const QString& setting : settings) {
            const QString name = channel + QLatin1Char('-') + setting;
            if (parser.isSet(name)) {
                throw UsageError(QStringLiteral("%1 is given, but %2 is not among --channels")
                                     .arg(OptionParser::optionName(name), channel));
            }
        }
    }
}

}  // namespace

Invocation parseMeasure(const QStringList& arguments)
{
    OptionParser parser(QStringLiteral("measure"), measureOptions());
    // parseAtLeast returns false only for --help; it throws when no address is given.
    if (!parser.parseAtLeast(arguments, 1)) {
        return HelpRequest{help::measure()};
    }
    MeasureOptions options;
    for (const QString& given : parser.positional()) {
        // The repeat check compares the addresses as requireAddress returns them.
        const QString address = requireAddress(given, QStringLiteral("measure"));
        // A second connection to one unit would interleave its commands with the first's.
        if (options.addresses.contains(address)) {
            throw UsageError(QStringLiteral("measure: the unit at %1 is given twice").arg(address));
        }
        options.addresses << address;
    }
    if (const auto text = parser.value(QStringLiteral("channels"))) {
        options.channels = parseChannels(*text);
    }
    // The two options are checked before either value is parsed, so giving both fails even when
    // one of the values is malformed.
    if (parser.isSet(QStringLiteral("count")) && parser.isSet(QStringLiteral("duration"))) {
        throw UsageError(QStringLiteral("give --count or --duration, not both"));
    }
    if (const auto text = parser.value(QStringLiteral("count"))) {
        options.count = parseCount(*text, QStringLiteral("--count"));
    }
    if (const auto text = parser.value(QStringLiteral("duration"))) {
        const double seconds = parseNumber(*text, QStringLiteral("--duration"));
        // QTimer counts in whole milliseconds of an int.
        if (seconds <= 0 || seconds > 2'000'000) {
            throw UsageError(QStringLiteral("--duration takes seconds above 0 and up to 2000000, not '%1'").arg(*text));
        }
        options.duration = seconds;
    }
    options.output = parseTableTarget(parser.value(QStringLiteral("output")), parser.value(QStringLiteral("format")));
    options.context = !parser.isSet(QStringLiteral("no-context"));
    requireListed(parser, options.channels);
    options.smu[0] = parseSmuOverrides(parser, QStringLiteral("smu1"));
    options.smu[1] = parseSmuOverrides(parser, QStringLiteral("smu2"));
    // n = 0 and 1 give vsense1-osr and vsense2-osr, stored at indexes 0 and 1; an option that is
    // not given leaves its entry empty.
    for (int n = 0; n < 2; ++n) {
        const QString name = QStringLiteral("vsense%1-osr").arg(n + 1);
        if (const auto text = parser.value(name)) {
            options.vsense_osr[static_cast<size_t>(n)] = parseSamplingRate(*text, OptionParser::optionName(name));
        }
    }
    // The MeasureOptions converts to the Invocation variant.
    return options;
}

}  // namespace cli
