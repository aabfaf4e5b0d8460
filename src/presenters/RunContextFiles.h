#pragma once

#include "models/RunRecorder.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/RunContext.h"

#include <QJsonArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace models {
class UnitSession;
}

// The window's part of run context files (files::RunContextFile: "data.csv" gets
// "data.csv.json"): whether they are written at all (File > Write Run Context Files), who
// the session's unit is, the settings it has now, and the recorders of a logger stream or
// a sweep. The presenters write their data file first and then ask this for its context
// file; one that cannot be written is logged and said in the status bar
// (`message_signal`), and the data file stays as it is.
//
// GUI thread only. The session must outlive this object; recorders handed out may outlive
// both (they keep only what they recorded).
class RunContextFiles : public QObject {
    Q_OBJECT

public:
    explicit RunContextFiles(const models::UnitSession& session, QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The identity of the unit the session opened last; none before the first.
    std::optional<models::UnitIdentity> unit() const;
    // A table saved after the fact: its span, the unit, and the settings as they are now.
    models::RunContext snapshot(const QString& frontEnd, qint64 startMs, qint64 endMs) const;
    // A recorder of a run that starts now (a logger stream), or of a sweep with this plan;
    // nothing when context files are off or no unit was opened.
    std::shared_ptr<models::RunRecorder> startRun(const QString& frontEnd) const;
    std::shared_ptr<models::SweepRecorder> startSweep(const models::IVCurveSettings& plan) const;

    // Writes the context file of `dataPath` when context files are on; false when it could
    // not be written (said in the status bar) or was not wanted.
    bool write(const models::RunContext& context, const QString& dataPath, const QJsonArray& earlierRuns = {});

signals:
    void message_signal(const QString& text);

private:
    const models::UnitSession& m_session;
    bool m_enabled = true;
};
