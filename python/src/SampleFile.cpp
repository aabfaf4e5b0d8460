/*
 * Writes a stream's samples to a .csv or .txt file row by row and, optionally, the run's context
 * file beside it. The constructor checks the path and starts a RunRecorder, and every row's
 * elapsed time is measured from that recorder's start. write() creates the file on its first call
 * and appends after that. finish() ends the recorder and writes the context once more. The GIL is
 * released only around the row writes.
 */
#include "SampleFile.h"

#include "ContextWarning.h"
#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFileFunctions/RunContextFile.h"
#include "KelvraFileFunctions/SampleTable.h"
#include "UnitState.h"
#include "util/Failures.h"

#include <QFileInfo>
#include <QStringList>

namespace py = pybind11;

namespace pyquillon {

SampleFile::SampleFile(const std::shared_ptr<UnitState>& unit, const QString& path, bool context)
    : m_path(path), m_context(context)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("txt")) {
        throw py::value_error(QStringLiteral("path takes a .csv or .txt file, not '%1'").arg(path).toStdString());
    }
    models::KelvraSMU& smu = *unit->smu();
    if (m_context) {
        QStringList channels;
        // Checks channels 1 and 2 of each kind in the order smu1, vsense1, smu2, vsense2, so that
        // only the enabled ones are listed.
        for (int n = 1; n <= 2; ++n) {
            if (smu.getSmuChannel(n)->enabled()) {
                channels << QStringLiteral("smu%1").arg(n);
            }
            if (smu.getVsenseChannel(n)->enabled()) {
                channels << QStringLiteral("vsense%1").arg(n);
            }
        }
        // Runs inside the unit's exchange, since completing the context reads from the unit.
        unit->exchange([&smu, &channels] { models::completeContext(smu, channels); });
    }
    // The stream's elapsed times count from here, and its settings are those now.
    m_recorder = std::make_unique<models::RunRecorder>(smu, QStringLiteral("Python Unit.stream"));
}

void SampleFile::write(const models::AllSmuData& sample)
{
    const files::Row row = files::SampleTable::row(sample, m_recorder->startMs());
    {
        const py::gil_scoped_release released;
        if (m_written == 0) {
            files::saveToFile({files::SampleTable::header(), row}, m_path);
        } else {
            files::appendToFile({row}, m_path);
        }
    }
    // Post-increment, so the context is written right after the first row, once the file exists.
    // If saveToFile throws on the first row, m_written stays 0, and the next write tries the
    // header again.
    if (m_written++ == 0) {
        writeContext();
    }
}

void SampleFile::writeContext()
{
    if (!m_context) {
        return;
    }
    try {
        files::RunContextFile::write(m_recorder->context(), m_path);
    } catch (const util::Failure& failure) {
        warnContextFailure(m_path, failure.message());
    }
}

void SampleFile::finish() noexcept
{
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_recorder->finish();
    // A stream that wrote nothing has no data file, so no context file is written beside it.
    if (m_written == 0) {
        return;
    }
    try {
        writeContext();
    } catch (py::error_already_set& failure) {
        failure.discard_as_unraisable("quillon.Stream context file");
    } catch (...) {
    }
}

}  // namespace pyquillon
