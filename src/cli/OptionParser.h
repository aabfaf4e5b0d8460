#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace cli {

// The options of one command, read with QCommandLineParser but without its habit of
// ending the program: every mistake becomes a UsageError.
class OptionParser {
public:
    // `command` names the command in messages ("measure").
    OptionParser(QString command, const QList<QCommandLineOption>& options);

    // Reads the arguments after the command's name. False when --help was asked for (the
    // caller shows the command's help); UsageError for unknown options, missing values
    // and a number of positional arguments other than `positionals`.
    bool parse(const QStringList& arguments, qsizetype positionals);
    // As parse(), with `least` positional arguments or more.
    bool parseAtLeast(const QStringList& arguments, qsizetype least);

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    // The value of an option that was given, else nothing.
    std::optional<QString> value(const QString& name) const;
    QStringList positional() const { return m_parser.positionalArguments(); }
    // "--name", for messages.
    static QString optionName(const QString& name) { return QStringLiteral("--") + name; }

private:
    QString m_command;
    QCommandLineParser m_parser;
};

}  // namespace cli
