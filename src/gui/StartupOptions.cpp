#include "gui/StartupOptions.h"

#include "util/Failures.h"

#include <QCommandLineParser>

namespace {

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

}  // namespace

StartupOptions StartupOptions::parse(const QStringList& arguments, const QProcessEnvironment& environment)
{
    const QString optionName = QString::fromLatin1(DISCOVERY_OPTION);
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(optionName, QStringLiteral("Send the unit discovery datagram to ADDRESS."),
                                        QStringLiteral("ADDRESS")));
    // parse() goes on past unknown options; only a missing value is ours to refuse.
    parser.parse(arguments);
    StartupOptions options;
    options.m_ignoredOptions = parser.unknownOptionNames();
    const QString optionFlag = QStringLiteral("--") + optionName;
    const bool named = arguments.contains(optionFlag) || parser.isSet(optionName);
    if (named && parser.value(optionName).trimmed().isEmpty()) {
        throw util::BadArgument(QStringLiteral("%1 needs an address").arg(optionFlag));
    }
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
    if (m_discoveryAddresses) {
        settings.discovery_addresses = *m_discoveryAddresses;
    }
    return settings;
}
