/*
 * Wraps QCommandLineParser for one command. The constructor adds the command's options plus
 * -h/--help. parse and parseAtLeast read the arguments and turn each error into a UsageError
 * prefixed with the command's name. isSet, value and positional report on the last parse, so one
 * of the parse methods must run first.
 */
#include "cli/OptionParser.h"

#include "cli/CliFailures.h"

namespace cli {

OptionParser::OptionParser(QString command, const QList<QCommandLineOption>& options) : m_command(std::move(command))
{
    // With this mode a single-dash word such as -count is read as --count, not as the letters c,
    // o, u, n, t.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOptions(options);
    m_parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QString()));
}

bool OptionParser::parse(const QStringList& arguments, qsizetype positionals)
{
    if (!parseAtLeast(arguments, positionals)) {
        return false;
    }
    const QStringList given = m_parser.positionalArguments();
    // given.at(positionals) is the first extra argument: with positionals 1 and arguments "a b",
    // the message names 'b'.
    if (given.size() > positionals) {
        throw UsageError(QStringLiteral("%1: unexpected argument '%2'").arg(m_command, given.at(positionals)));
    }
    return true;
}

bool OptionParser::parseAtLeast(const QStringList& arguments, qsizetype least)
{
    // A negative number where an option's value is expected is that value, not an option.
    if (!m_parser.parse(QStringList{QStringLiteral("quillon-cli")} + arguments)) {
        throw UsageError(QStringLiteral("%1: %2").arg(m_command, m_parser.errorText()));
    }
    if (m_parser.isSet(QStringLiteral("help"))) {
        return false;
    }
    if (m_parser.positionalArguments().size() < least) {
        throw UsageError(QStringLiteral("%1: the unit's ADDRESS is missing").arg(m_command));
    }
    return true;
}

std::optional<QString> OptionParser::value(const QString& name) const
{
    if (!m_parser.isSet(name)) {
        return std::nullopt;
    }
    return m_parser.value(name);
}

}  // namespace cli
