#pragma once

#include "models/IVCurveModel.h"
#include "models/SweepJob.h"
#include "models/data_models/IVCurveFamily.h"
#include "models/data_models/IVCurveMap.h"
#include "models/data_models/RunContext.h"
#include "presenters/ConfigurablePresenter.h"
#include "presenters/IVCurveData.h"
#include "presenters/IVCurveFileReader.h"
#include "presenters/IVSweepProgress.h"
#include "util/ErrorInfo.h"
#include "views/iv_curve/IVCurveListEntry.h"
#include "views/iv_curve/IVCurveSelectionView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IVCurveView;
class QProgressDialog;
class RunContextFiles;
class QSettings;

namespace models {
class SweepJob;
class UnitSession;
}  // namespace models

// The logic of the IV Measurement tab: runs a sweep of one SMU channel, or a family of them
// over stepped secondary voltages, as the unit session's exclusive task, draws each live as
// a new labelled curve, and saves, loads, renames and deletes curves. The tab is usable
// while the session has a unit (Idle, Measuring, Sweeping); it never holds the unit itself:
// the session hands it to the sweep.
//
// Start checks the settings, then hands the sweep to the session, which ends the loop
// first when one runs (`started_signal` once it took it). A start that is refused changes
// nothing and sends nothing. Every sweep ends with `finished_signal`, also one that was
// refused before it began.
//
// GUI thread only. The sweep runs on the pool; its reports arrive here by queued
// connection. The sweep is a models::SweepJob, as on the command line and in Python: its
// stop is the one thing written from here while the pool thread reads it. The view and
// session must outlive the presenter, and the session's pool must be drained before it goes.
class IVCurvePresenter : public QObject, public ConfigurablePresenter {
    Q_OBJECT

public:
    static constexpr const char* SETTINGS_GROUP = "presenters.IVCurvePresenter";

    IVCurvePresenter(IVCurveView* view, models::UnitSession& session, QObject* parent = nullptr);
    ~IVCurvePresenter() override;

    // Sweeps are recorded and saves write their context files through these (none: no
    // context files). They must outlive the presenter, or go first.
    void setContextFiles(RunContextFiles* contextFiles);

    void updateTheme(const QString& theme) override;
    void readConfig(QSettings& settings) override;
    void writeConfig(QSettings& settings) const override;

    // From startMeasurement() until the sweep's last report has arrived.
    bool measurementRunning() const { return m_running; }
    // Whether the logger runs: a sweep that takes the unit from it says so as it starts.
    void setLogging(bool logging);

    const IVCurveDataMap& plotItems() const { return m_plotItems; }
    int plotNumber() const { return m_plotNumber; }
    const QString& startPath() const { return m_startPath; }
    // The numbers of the curves with these labels, in curve order.
    QList<int> getSelectedPlotNumbers(const QStringList& labels) const;
    // Label and colour of curve n; a family's curve also names its secondary voltage and the
    // channel that held it: "{label} (SMU 2 = 0.500 V)". The colour is a single sweep's: a
    // family's curves take theirs from the family palette (FamilyPalette).
    static QString curveLabel(int number, const QString& entered_label);
    static QString curveLabel(int number, const QString& entered_label, std::optional<double> secondary_voltage,
                              int held_channel);
    static QColor curveColour(int number);

public slots:
    void startMeasurement();
    // Cancel: the sweep ends at its next check and keeps what it measured.
    void stopMeasurement();

    QString createPlotItem(const QString& entered_label, std::optional<double> secondary_voltage = std::nullopt,
                           int held_channel = 0);
    void updatePlot(const models::IVCurveMap& data);
    // One point more of the running family: a curve of its own for each secondary voltage.
    void updateFamily(const models::IVCurveUpdate& update);
    void commError(const util::ErrorInfo& error);
    void ivCurveError(const util::ErrorInfo& error);
    void receiveFamily(const models::IVCurveFamily& result);
    void measurementFinished();

    // Each opens the selection dialog (and returns it), or says "No measurements.".
    IVCurveSelectionView* selectIVToSave();
    IVCurveSelectionView* selectIVToDelete();
    IVCurveSelectionView* selectIVToRelabel();
    void saveIVCurves(const QStringList& labels);
    void deleteIVCurves(const QStringList& labels);
    void relabelMeasurement(const QStringList& labels);
    // Asks for a file saved from this tab and adds its curves.
    void loadIVCurves();
    // Starts reading the file off the GUI thread (IVCurveFileReader), with a Cancel button
    // shown when it takes a while; its curves are added as new curves when it is read
    // (`message_signal` says so), and a file of another layout adds nothing and is reported
    // (`error_signal`). False, with a message, while another file is being read.
    bool loadIVCurvesFrom(const QString& path);
    // Ends the running load early; nothing of the file is added.
    void cancelLoading();
    bool isLoading() const;

signals:
    void message_signal(const QString& text);
    void started_signal();
    void finished_signal();
    void error_signal(const util::ErrorInfo& error);

private:
    IVCurveSelectionView* openSelection(int window_type);
    IVCurveList curveList() const;
    // The context file of a save of these curves: their sweeps and where each curve is.
    models::RunContext savedContext(const QList<int>& numbers) const;
    // Ends a sweep that was refused before it began: the main window still gets its end.
    void refuseStart(const util::ErrorInfo& error);
    void addLoadedCurves(const QString& path, const QList<files::IVCurveFile::Curve>& curves);
    void endLoading();
    void followSession();
    void showProgress(int done);
    // What starting a sweep now stops, for the status bar; empty when it stops nothing.
    QString handOverText() const;
    // The number of the running family's curve `index`, made when its first point comes.
    int familyCurve(int index, double secondary_voltage);
    // Makes curve n and returns n. A curve of a family (index from 0 of `family_size`
    // curves) is coloured from the family palette; any other, index -1, by its number.
    int addCurve(const QString& entered_label, std::optional<double> secondary_voltage, int held_channel,
                 int family_index, int family_size);

    IVCurveView* m_view;
    models::UnitSession& m_session;
    int m_plotNumber = 0;
    IVCurveDataMap m_plotItems;
    QString m_startPath;

    bool m_running = false;
    bool m_stopRequested = false;
    bool m_gotResult = false;
    int m_sweepNumber = 0;
    // Of the running family: the curve numbers so far, the label typed, whether it steps,
    // how many curves it has, the channel that holds the secondary voltage.
    QList<int> m_familyNumbers;
    QString m_familyLabel;
    bool m_stepped = false;
    int m_familySize = 1;
    int m_heldChannel = 0;
    IVSweepProgress m_progress;
    QElapsedTimer m_sweepClock;
    // The running sweep; gone once its last report has arrived.
    std::unique_ptr<models::SweepJob> m_job;
    // Why the sweep never started (stopped during the hand-over, the unit lost), if it did not.
    QString m_notStarted;
    bool m_logging = false;

    IVCurveFileReader* m_reader;
    QPointer<RunContextFiles> m_contextFiles;
    // Of the running sweep, shared with its curves.
    std::shared_ptr<models::SweepRecorder> m_sweepRecorder;
    QPointer<QProgressDialog> m_loadProgress;
};
