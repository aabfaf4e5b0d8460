#pragma once

#include <QString>

#include <optional>

namespace util {

// Times in the data files the command line and Python write, and in every run's context
// file: ISO 8601 in local time with milliseconds and the offset from UTC, never "Z", so a
// reader sees both the wall clock of the lab and the absolute moment:
// 2026-12-17T21:17:09.123+01:00. `msSinceEpoch` counts from 1970-01-01 UTC.
QString isoTimestamp(qint64 msSinceEpoch);
// The same for the moment now.
QString isoTimestampNow();
// Reads such a text back (any ISO 8601 date and time with an offset or "Z"); nothing for
// text of another shape.
std::optional<qint64> parseIsoTimestamp(const QString& text);

}  // namespace util
