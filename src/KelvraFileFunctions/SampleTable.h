#pragma once

#include "KelvraFileFunctions/FileFunctions.h"
#include "models/data_models/AllSmuData.h"

#include <QList>
#include <QStringList>

namespace files {

// The layout of the measurement files the command line and Python write, made for readers
// that take a file with their defaults (pandas' read_csv, spreadsheets):
//
//   Timestamp, Elapsed (s), SMU 1 Voltage (V), SMU 1 Current (A), SMU 2 Voltage (V),
//   SMU 2 Current (A), Vsense 1 Voltage (V), Vsense 2 Voltage (V), Status
//
// The timestamp is the moment of the sample in ISO 8601 local time with milliseconds and
// its UTC offset (2026-12-17T21:17:09.123+01:00), the elapsed time counts seconds from the
// run's start. A channel the sample did not measure is an empty cell, never 0. Status is
// empty, or names the SMU channels whose limit tripped in that pass ("SMU 1 limit tripped
// (switched off)"), without a comma, so no reader needs to mind quotes. The window's own
// files keep their layout; this one is separate.
//
// Several units measured together share one row per pass: the time and elapsed seconds of
// the pass (its earliest sample), then each unit's six readings under its prefix (its
// serial number: "R4417-1234 SMU 1 Voltage (V)"), then one Status that names the unit.
class SampleTable {
public:
    static Row header();
    // `startMs`: the run's start, milliseconds since 1970-01-01 UTC.
    static Row row(const models::AllSmuData& sample, qint64 startMs);
    // The Status cell of a sample.
    static QString status(const models::AllSmuData& sample);

    // Several units side by side, in the order of `prefixes`; `samples` holds one sample of
    // each unit, in the same order.
    static Row header(const QStringList& prefixes);
    static Row row(const QList<models::AllSmuData>& samples, const QStringList& prefixes, qint64 startMs);
};

}  // namespace files
