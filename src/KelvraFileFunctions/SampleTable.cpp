#include "KelvraFileFunctions/SampleTable.h"

#include "util/IsoTime.h"

#include <QStringList>

namespace files {

namespace {

Item reading(bool measured, double value)
{
    return measured ? Item(value) : Item(QString());
}

}  // namespace

Row SampleTable::header()
{
    return {QStringLiteral("Timestamp"),
            QStringLiteral("Elapsed (s)"),
            QStringLiteral("SMU 1 Voltage (V)"),
            QStringLiteral("SMU 1 Current (A)"),
            QStringLiteral("SMU 2 Voltage (V)"),
            QStringLiteral("SMU 2 Current (A)"),
            QStringLiteral("Vsense 1 Voltage (V)"),
            QStringLiteral("Vsense 2 Voltage (V)"),
            QStringLiteral("Status")};
}

Row SampleTable::row(const models::AllSmuData& sample, qint64 startMs)
{
    const models::SampleChannels& measured = sample.measured;
    return {util::isoTimestamp(sample.time_ms),
            static_cast<double>(sample.time_ms - startMs) / 1000.0,
            reading(measured.smu1, sample.smu1.voltage),
            reading(measured.smu1, sample.smu1.current),
            reading(measured.smu2, sample.smu2.voltage),
            reading(measured.smu2, sample.smu2.current),
            reading(measured.vs1, sample.vs1),
            reading(measured.vs2, sample.vs2),
            status(sample)};
}

QString SampleTable::status(const models::AllSmuData& sample)
{
    QStringList tripped;
    if (sample.tripped.smu1) {
        tripped << QStringLiteral("SMU 1 limit tripped (switched off)");
    }
    if (sample.tripped.smu2) {
        tripped << QStringLiteral("SMU 2 limit tripped (switched off)");
    }
    return tripped.join(QStringLiteral("; "));
}

}  // namespace files
