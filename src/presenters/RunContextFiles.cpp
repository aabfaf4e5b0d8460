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

models::RunContext RunContextFiles::snapshot(const QString& front_end, qint64 start_ms, qint64 end_ms) const
{
    models::RunContext context;
    context.front_end = front_end;
    context.unit = unit();
    context.start_ms = start_ms;
    context.end_ms = end_ms;
    context.settings_ms = QDateTime::currentMSecsSinceEpoch();
    if (const std::shared_ptr<models::KelvraSMU>& smu = m_session.smu()) {
        context.settings = models::withFullScale(smu->journal().values(), *smu);
    }
    return context;
}

std::shared_ptr<models::RunRecorder> RunContextFiles::startRun(const QString& front_end) const
{
    const std::shared_ptr<models::KelvraSMU>& smu = m_session.smu();
    if (!m_enabled || !smu) {
        return nullptr;
    }
    return std::make_shared<models::RunRecorder>(*smu, front_end);
}

std::shared_ptr<models::SweepRecorder> RunContextFiles::startSweep(const models::IVCurveSettings& plan) const
{
    const std::shared_ptr<models::KelvraSMU>& smu = m_session.smu();
    if (!smu) {
        return nullptr;
    }
    // Recorded whether or not context files are on now: they may be on when the curves
    // are saved.
    return std::make_shared<models::SweepRecorder>(*smu, plan);
}

bool RunContextFiles::write(const models::RunContext& context, const QString& data_path, const QJsonArray& earlier_runs)
{
    if (!m_enabled) {
        return false;
    }
    try {
        files::RunContextFile::write(context, data_path, earlier_runs);
        return true;
    } catch (const util::Failure& failure) {
        qCWarning(lcRunContextFiles).noquote() << failure.message();
        emit message_signal(tr("The data are saved in %1, but its context file could not be written: %2")
                                .arg(QDir::toNativeSeparators(data_path), failure.message()));
        return false;
    }
}
