#pragma once

#include "models/data_models/RunContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace files {

// The context file beside a data file: "run.csv" gets "run.csv.json", a JSON object that
// says which program wrote the data, with which unit (one serial-number spelling,
// versions, MAC address or port), when (ISO 8601 local times with their UTC offset), with
// which settings per channel, what changed while it ran and, for IV curves, the sweeps'
// plans and each curve's label and secondary voltage. docs/files.md describes the fields.
//
// Written like the data files, all or nothing (replaceFile); a context file marked
// read-only is not replaced. Its failures never touch the data file: the caller writes the
// data first and reports a context file that could not follow. Any thread.
class RunContextFile {
public:
    static constexpr int FORMAT_VERSION = 1;

    // "run.csv" -> "run.csv.json", beside it.
    static QString pathFor(const QString& dataPath);
    // The object written for `context` beside `dataPath`. `earlierRuns` are the runs an
    // existing context file held, for a data file that a run appended to.
    static QJsonObject document(const models::RunContext& context, const QString& dataPath,
                                const QJsonArray& earlierRuns = {});
    // Writes it. util::FileSystemError "Could not write {path}: {reason}" when it cannot.
    static void write(const models::RunContext& context, const QString& dataPath, const QJsonArray& earlierRuns = {});
    // Several units measured into one file, each unit's columns under a prefix of their own:
    // the first unit's run as document() has it (so a reader of one unit's files finds what
    // it knows), and under "units" every unit's run with its "column_prefix".
    static QJsonObject document(const QList<models::RunContext>& contexts, const QStringList& prefixes,
                                const QString& dataPath);
    static void write(const QList<models::RunContext>& contexts, const QStringList& prefixes, const QString& dataPath);
    // The runs described by the context file of `dataPath` as it is now, the latest first,
    // for a run that appends rows to that data file; empty when there is none or it is
    // not ours (a file that does not read as one is left out, not an error).
    static QJsonArray runsOf(const QString& dataPath);

private:
    static void writeDocument(const QJsonObject& document, const QString& dataPath);
};

}  // namespace files
