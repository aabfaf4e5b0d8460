#pragma once

#include "models/IVCurveModel.h"
#include "models/UnitSession.h"
#include "models/data_models/IVCurveFamily.h"
#include "models/data_models/IVCurveSettings.h"

#include <QList>
#include <QString>

#include <memory>

namespace models {

// One IV sweep, or a family of them, as every front end runs it (the IV tab, quillon-cli
// iv, Python's unit.sweep): the plan checked before anything is sent, the sweep handed to
// the unit session as its exclusive task, its progress, its stop, the curves measured so
// far kept (also when it is stopped or fails) and both SMU channels left off at 0 V (the
// engine's own switch-off).
//
// Threads: constructed, checked and fed its reports (keep()) on one thread; stop() from any
// thread, a signal handler's waker included (it only sets an atomic). The task it hands out
// keeps the engine alive for as long as the pool runs it.
class SweepJob {
public:
    // Checks the plan (util::BadArgument naming what is wrong); nothing is sent.
    explicit SweepJob(IVCurveSettings settings);

    // Refuses (util::BadArgument) a plan that needs SMU 2 on a board that has none.
    void checkBoard(const QString& boardType, const QString& address) const;

    const IVCurveSettings& settings() const { return m_settings; }
    qsizetype pointsPerCurve() const { return m_pointsPerCurve; }
    const QList<double>& secondaryVoltages() const { return m_secondaries; }
    qsizetype curveCount() const { return m_secondaries.size(); }
    bool isFamily() const { return m_settings.step_secondary; }

    // The work for UnitSession::startTask: the engine's measureFamily, each point reported
    // as an IVCurveUpdate on the worker's `data`, the family as its `result`.
    UnitSession::Task task();

    // Ends the sweep after the current point; one stopped before it began sends nothing.
    void stop();
    bool stopRequested() const;

    // Keeps a reported point; the curves so far are measured().
    void keep(const IVCurveUpdate& update);
    // The end's own result replaces what was kept.
    void finish(const IVCurveFamily& result);
    const IVCurveFamily& measured() const { return m_measured; }
    qsizetype pointsMeasured() const;
    bool complete() const;

    // Labels for the files of the command line and Python: the typed label, or
    // "Measurement 1"; a family's curves add their secondary voltage.
    QString curveLabel(qsizetype curve) const;
    QStringList curveLabels() const;

private:
    IVCurveSettings m_settings;
    QList<double> m_secondaries;
    qsizetype m_pointsPerCurve = 0;
    std::shared_ptr<IVCurveModel> m_engine;
    IVCurveFamily m_measured;
};

}  // namespace models
