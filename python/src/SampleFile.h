#pragma once

#include "Pybind.h"
#include "models/RunRecorder.h"
#include "models/data_models/AllSmuData.h"

#include <QString>

#include <memory>

namespace pyquillon {

class UnitState;

// unit.stream(path=...): the samples a stream hands out, written to a .csv or .txt file as
// they come, in the command line's measurement layout (files::SampleTable: ISO 8601 times
// with milliseconds, seconds since the stream began, empty cells for channels not
// measured, a status naming a tripped channel); with `context`, the run's context file
// beside it (PATH.json), written with the first row and completed when the stream ends.
// The file is replaced with the header and the first row at once, so a stream that hands
// out nothing leaves an existing file as it was.
//
// A row that cannot be written raises OSError; a context file that cannot be written is a
// RuntimeWarning (and a record in logging), never a lost row. The Python thread of the
// stream only, with the interpreter lock.
class SampleFile {
public:
    // Checks the extension at once (ValueError), reads what the context needs and the unit
    // has not said yet, and starts recording the run's settings.
    SampleFile(const std::shared_ptr<UnitState>& unit, const QString& path, bool context);

    void write(const models::AllSmuData& sample);
    // Completes the context file; later calls do nothing. Never throws: a warning turned
    // into an error is reported as unraisable.
    void finish() noexcept;

private:
    void writeContext();

    QString m_path;
    bool m_context;
    std::unique_ptr<models::RunRecorder> m_recorder;
    qint64 m_written = 0;
    bool m_finished = false;
};

}  // namespace pyquillon
