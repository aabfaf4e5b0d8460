/*
 * Turns sample records into rows for the measurement files: header() and row() serve a single
 * unit, and the prefixed overloads place several units side by side. Both shapes are built from
 * readingNames and readings(), which must stay in the same six-cell order, with status() supplying
 * the final Status cell.
 */
#include "KelvraFileFunctions/SampleTable.h"

#include "util/IsoTime.h"

#include <QStringList>

#include <algorithm>

namespace files {

namespace {

Item reading(bool measured, double value)
{
    // A channel the sample did not measure becomes an empty string cell, so readers see a blank
    // rather than 0.
    return measured ? Item(value) : Item(QString());
}

// The order must match readings() cell for cell; both header() overloads and both row() overloads
// rely on it.
const QStringList readingNames{
    QStringLiteral("SMU 1 Voltage (V)"), QStringLiteral("SMU 1 Current (A)"),    QStringLiteral("SMU 2 Voltage (V)"),
    QStringLiteral("SMU 2 Current (A)"), QStringLiteral("Vsense 1 Voltage (V)"), QStringLiteral("Vsense 2 Voltage (V)"),
};

Row readings(const models::AllSmuData& sample)
{
    const models::SampleChannels& measured = sample.measured;
    return {reading(measured.smu1, sample.smu1.voltage), reading(measured.smu1, sample.smu1.current),
            reading(measured.smu2, sample.smu2.voltage), reading(measured.smu2, sample.smu2.current),
            reading(measured.vs1, sample.vs1),           reading(measured.vs2, sample.vs2)};
}

}  // namespace

Row SampleTable::header()
{
    Row names{QStringLiteral("Timestamp"), QStringLiteral("Elapsed (s)")};
    for (const QString& name : readingNames) {
        names << name;
    }
    return names << QStringLiteral("Status");
}

Row SampleTable::row(const models::AllSmuData& sample, qint64 startMs)
{
    return Row{util::isoTimestamp(sample.time_ms), static_cast<double>(sample.time_ms - startMs) / 1000.0} +
           readings(sample) + Row{status(sample)};
}

Row SampleTable::header(const QStringList& prefixes)
{
    Row names{QStringLiteral("Timestamp"), QStringLiteral("Elapsed (s)")};
    for (const QString& prefix : prefixes) {
        for (const QString& name : readingNames) {
            names << prefix + QLatin1Char(' ') + name;
        }
    }
    return names << QStringLiteral("Status");
}

Row SampleTable::row(const QList<models::AllSmuData>& samples, const QStringList& prefixes, qint64 startMs)
{
    // The pass time is the earliest sample's time: samples at 1000 and 1200 ms with startMs 0 give
    // elapsed 1.0. With no samples it is startMs, giving elapsed 0 and an empty Status.
    qint64 passMs = samples.isEmpty() ? startMs : samples.constFirst().time_ms;
    for (const models::AllSmuData& sample : samples) {
        passMs = std::min(passMs, sample.time_ms);
    }
    Row cells{util::isoTimestamp(passMs), static_cast<double>(passMs - startMs) / 1000.0};
    QStringList statuses;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        cells += readings(samples.at(i));
        const QString tripped = status(samples.at(i));
        if (!tripped.isEmpty()) {
            // Each unit's trips are labelled with its prefix and joined by "; ". An index past the
            // end of `prefixes` gets an empty prefix.
            statuses << prefixes.value(i) + QStringLiteral(": ") + tripped;
        }
    }
    return cells << statuses.join(QStringLiteral("; "));
}

// Returns an empty string when neither SMU tripped; two trips are joined by "; ", never by a
// comma.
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
