#include "cli/CliFailures.h"
#include "cli/CommandLine.h"
#include "cli/HelpTexts.h"
#include "cli/OptionParser.h"
#include "cli/ValueParsing.h"
#include "models/IVCurveModel.h"

namespace cli {

namespace {

QList<QCommandLineOption> ivOptions()
{
    const auto valued = [](const char* name, const char* valueName) {
        return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName));
    };
    return {
        valued("source", "1|2"),  valued("range", "R"),       valued("osr", "O"),
        valued("start", "V"),     valued("end", "V"),         valued("step", "V"),
        valued("settle", "S"),    valued("secondary", "V"),   valued("label", "TEXT"),
        valued("output", "FILE"), valued("format", "FORMAT"), QCommandLineOption(QStringLiteral("hysteresis")),
    };
}

// The defaults of the IV tab's settings.
models::IVCurveSettings defaultSettings()
{
    models::IVCurveSettings settings;
    settings.voltage_source = 1;
    settings.current_range = 0;
    settings.osr = 5;
    settings.start_voltage = 0.0;
    settings.end_voltage = 1.0;
    settings.step_voltage = 0.01;
    settings.settle_time = 0.0;
    settings.hysteresis = false;
    settings.secondary_voltage = 0.0;
    return settings;
}

}  // namespace

Invocation parseIv(const QStringList& arguments)
{
    OptionParser parser(QStringLiteral("iv"), ivOptions());
    if (!parser.parse(arguments, 1)) {
        return HelpRequest{help::iv()};
    }
    IvOptions options;
    options.address = requireAddress(parser.positional().at(0), QStringLiteral("iv"));
    models::IVCurveSettings& settings = options.settings;
    settings = defaultSettings();
    const auto number = [&parser](const char* name, double& target) {
        if (const auto text = parser.value(QString::fromLatin1(name))) {
            target = parseNumber(*text, OptionParser::optionName(QString::fromLatin1(name)));
        }
    };
    const auto code = [&parser](const char* name, int low, int high, int& target) {
        if (const auto text = parser.value(QString::fromLatin1(name))) {
            target = parseCode(*text, OptionParser::optionName(QString::fromLatin1(name)), low, high);
        }
    };
    code("source", 1, 2, settings.voltage_source);
    code("range", 0, 5, settings.current_range);
    code("osr", 1, 9, settings.osr);
    number("start", settings.start_voltage);
    number("end", settings.end_voltage);
    number("step", settings.step_voltage);
    number("settle", settings.settle_time);
    number("secondary", settings.secondary_voltage);
    settings.hysteresis = parser.isSet(QStringLiteral("hysteresis"));
    settings.plot_label = parser.value(QStringLiteral("label")).value_or(QString());
    options.output = parseTableTarget(parser.value(QStringLiteral("output")), parser.value(QStringLiteral("format")));
    try {
        models::IVCurveModel::validateSettings(settings);
    } catch (const util::BadArgument& failure) {
        throw UsageError(QStringLiteral("iv: %1").arg(failure.message()));
    }
    return options;
}

}  // namespace cli
