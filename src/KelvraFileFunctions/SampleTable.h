#pragma once

#include "KelvraFileFunctions/FileFunctions.h"
#include "models/data_models/AllSmuData.h"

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
class SampleTable {
public:
    static Row header();
    // `startMs`: the run's start, milliseconds since 1970-01-01 UTC.
    static Row row(const models::AllSmuData& sample, qint64 startMs);
    // The Status cell of a sample.
    static QString status(const models::AllSmuData& sample);
};

}  // namespace files
