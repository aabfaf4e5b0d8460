/*
 * Turns the iv command's arguments into IvOptions. OptionParser reads the options and the address,
 * and then each option that was given overwrites one field of a default IVCurveSettings, so absent
 * options keep the defaults. Any bad value throws UsageError. When parse reports help, the iv help
 * text is returned as a HelpRequest instead. Last of all, IVCurveModel::validateSettings checks
 * the complete settings, and its BadArgument comes back as a UsageError prefixed with "iv: ".
 */
#include "cli/CliFailures.h"
#include "cli/CommandLine.h"
#include "cli/HelpTexts.h"
#include "cli/OptionParser.h"
#include "cli/ValueParsing.h"
#include "models/IVCurveModel.h"

#include <algorithm>

namespace cli {

namespace {

QList<QCommandLineOption> ivOptions()
{
    // Each option gets an empty description, because the help the user sees comes from help::iv(),
    // not from the parser.
    const auto valued = [](const char* name, const char* valueName) {
        return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName));
    };
    return {
        valued("source", "1|2"),
        valued("range", "R"),
        valued("osr", "O"),
        valued("start", "V"),
        valued("end", "V"),
        valued("step", "V"),
        valued("settle", "S"),
        valued("secondary", "V"),
        valued("label", "TEXT"),
        valued("output", "FILE"),
        valued("format", "FORMAT"),
        QCommandLineOption(QStringLiteral("hysteresis")),
        valued("secondary-start", "V"),
        valued("secondary-end", "V"),
        valued("secondary-step", "V"),
        QCommandLineOption(QStringLiteral("secondary-current")),
        valued("layout", "iv|long"),
        QCommandLineOption(QStringLiteral("no-context")),
    };
}

}  // namespace

Invocation parseIv(const QStringList& arguments)
{
    OptionParser parser(QStringLiteral("iv"), ivOptions());
    // If parse returns false, no options are built and only the help text goes back.
    if (!parser.parse(arguments, 1)) {
        return HelpRequest{help::iv()};
    }
    IvOptions options;
    // Taken as position 0 after a successful parse. requireAddress checks the text and names the
    // command in its error.
    options.address = requireAddress(parser.positional().at(0), QStringLiteral("iv"));
    models::IVCurveSettings& settings = options.settings;
    // Reset to the defaults, so every field that no option names keeps its default value.
    settings = models::IVCurveSettings{};
    // Writes the target only when the option was given. The option's display name goes into
    // parseNumber's error message.
    const auto number = [&parser](const char* name, double& target) {
        if (const auto text = parser.value(QString::fromLatin1(name))) {
            target = parseNumber(*text, OptionParser::optionName(QString::fromLatin1(name)));
        }
    };
    // parseCode receives the allowed bounds; for example, --source 3 is refused because the bounds
    // are 1 and 2.
    const auto code = [&parser](const char* name, int low, int high, int& target) {
        if (const auto text = parser.value(QString::fromLatin1(name))) {
            target = parseCode(*text, OptionParser::optionName(QString::fromLatin1(name)), low, high);
        }
    };
    code("source", 1, 2, settings.voltage_source);
    if (const auto text = parser.value(QStringLiteral("range"))) {
        settings.current_range = parseCurrentRange(*text, QStringLiteral("--range"), true);
    }
    if (const auto text = parser.value(QStringLiteral("osr"))) {
        settings.osr = parseSamplingRate(*text, QStringLiteral("--osr"));
    }
    number("start", settings.start_voltage);
    number("end", settings.end_voltage);
    number("step", settings.step_voltage);
    number("settle", settings.settle_time);
    number("secondary", settings.secondary_voltage);
    settings.hysteresis = parser.isSet(QStringLiteral("hysteresis"));
    // A family needs all three of its values: a default for one of them would quietly
    // measure curves nobody asked for.
    const QStringList family{QStringLiteral("secondary-start"), QStringLiteral("secondary-end"),
                             QStringLiteral("secondary-step")};
    // Counts how many of the three family options were given. For example, --secondary-start and
    // --secondary-end without --secondary-step gives 2, which is neither 0 nor 3 and is refused.
    const auto given = std::count_if(family.cbegin(), family.cend(),
                                     [&parser](const QString& name) { return parser.value(name).has_value(); });
    if (given != 0 && given != family.size()) {
        throw UsageError(QStringLiteral("iv: --secondary-start, --secondary-end and --secondary-step go together"));
    }
    // A fixed --secondary and a stepped family both control the other channel's voltage, so giving
    // both is refused.
    if (given != 0 && parser.value(QStringLiteral("secondary"))) {
        throw UsageError(QStringLiteral("iv: --secondary holds one voltage, --secondary-start steps it: give one"));
    }
    // Decided only after both checks pass. The three family values below are then either all given
    // or all left at their defaults.
    settings.step_secondary = given != 0;
    number("secondary-start", settings.secondary_start);
    number("secondary-end", settings.secondary_end);
    number("secondary-step", settings.secondary_step);
    settings.record_secondary = parser.isSet(QStringLiteral("secondary-current"));
    // An absent label stays empty; IvCommand::curveLabel later turns it into "Measurement 1".
    settings.plot_label = parser.value(QStringLiteral("label")).value_or(QString());
    options.output = parseTableTarget(parser.value(QStringLiteral("output")), parser.value(QStringLiteral("format")));
    options.context = !parser.isSet(QStringLiteral("no-context"));
    if (const auto layout = parser.value(QStringLiteral("layout"))) {
        // Trimmed and lower-cased, so " LONG " is accepted. The error quotes the text exactly as
        // typed.
        const QString word = layout->trimmed().toLower();
        if (word != QLatin1String("iv") && word != QLatin1String("long")) {
            throw UsageError(QStringLiteral("--layout takes iv or long, not '%1'").arg(*layout));
        }
        // "iv" selects the IV tab's column layout (Tab); with no --layout the IvOptions default
        // stands.
        options.layout = word == QLatin1String("long") ? CurveLayout::Long : CurveLayout::Tab;
    }
    try {
        // Runs after every field is set, so checks that involve several fields see the final
        // values.
        models::IVCurveModel::validateSettings(settings);
    } catch (const util::BadArgument& failure) {
        throw UsageError(QStringLiteral("iv: %1").arg(failure.message()));
    }
    return options;
}

}  // namespace cli
