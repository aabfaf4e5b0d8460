/*
 * Reports the session's current unit and its settings, hands out recorders for logger runs and
 * sweeps, and writes a data file's context file when enabled. A write failure becomes a log
 * warning and a status message. Each call reads m_session.smu() afresh, so every answer follows
 * whatever unit the session holds at that moment.
 */
#include "presenters/RunContextFiles.h"

#include "KelvraFileFunctions/RunContextFile.h"
#include "models/KelvraSMU.h"
#include "models/UnitSession.h"
#include "util/Failures.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRunContextFiles, "presenters.RunContextFiles")

RunContextFiles::RunContextFiles(const models::UnitSession& session, QObject* parent)
    : QObject(parent), m_session(session)
{
}

std::optional<models::UnitIdentity> RunContextFiles::unit() const
{
    const std::shared_ptr<models::KelvraSMU>& smu = m_session.smu();
    if (!smu) {
        return std::nullopt;
    }
    return models::identityOf(*smu);
}

models::RunContext RunContextFiles::snapshot(const QString& frontEnd, qint64 startMs, qint64 endMs) const
{
    models::RunContext context;
    context.front_end = frontEnd;
    context.unit = unit();
    context.start_ms = startMs;
    context.end_ms = endMs;
    // settings_ms is the moment the settings are read, now, and is kept apart from the run's own
    // span start_ms to end_ms.
    context.settings_ms = QDateTime::currentMSecsSinceEpoch();
    // Without a unit the settings stay empty, while the rest of the context is still filled in.
    if (const std::shared_ptr<models::KelvraSMU>& smu = m_session.smu()) {
        context.settings = models::withFullScale(smu->journal().values(), *smu);
    }
    return context;
}

std::shared_ptr<models::RunRecorder> RunContextFiles::startRun(const QString& frontEnd) const
{
    const std::shared_ptr<models::KelvraSMU>& smu = m_session.smu();
    // Callers get null when context files are off or no unit is held, and must check for it.
    if (!m_enabled || !smu) {
        return nullptr;
    }
    return std::make_shared<models::RunRecorder>(*smu, frontEnd);
}

std::shared_ptr<models::SweepRecorder> RunContextFiles::startSweep(const models::IVCurveSettings& plan) const
{
    const std::shared_ptr<models::KelvraSMU>& smu = m_session.smu();
    // Unlike startRun, the enabled flag is not checked here; only a missing unit gives null.
    if (!smu) {
        return nullptr;
    }
    // Recorded whether or not context files are on now: they may be on when the curves
    // are saved.
    return std::make_shared<models::SweepRecorder>(*smu, plan);
}

bool RunContextFiles::write(const models::RunContext& context, const QString& dataPath, const QJsonArray& earlierRuns)
{
    if (!m_enabled) {
        return false;
    }
    // Only util::Failure is caught here; any other exception passes to the caller.
    try {
        files::RunContextFile::write(context, dataPath, earlierRuns);
        return true;
    } catch (const util::Failure& failure) {
        qCWarning(lcRunContextFiles).noquote() << failure.message();
        // The message names the data file by its native path and says the data file is saved,
        // because the caller has already written it.
        emit message_signal(tr("The data are saved in %1, but its context file could not be written: %2")
                                .arg(QDir::toNativeSeparators(dataPath), failure.message()));
        return false;
    }
}
