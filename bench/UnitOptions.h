#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

// The unit a benchmark measures: --address for one on the network, --serial for one on a
// serial port. What is not given, the benchmark's own simulator serves.
struct UnitOptions {
    QString address;
    QString serial;
};

inline UnitOptions unitOptions(const QCoreApplication& application)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("address"), QStringLiteral("Unit on the network to measure."), QStringLiteral("A")});
    parser.addOption(
        {QStringLiteral("serial"), QStringLiteral("Unit on this serial port to measure."), QStringLiteral("PORT")});
    parser.process(application);
    return {parser.value(QStringLiteral("address")), parser.value(QStringLiteral("serial"))};
}
