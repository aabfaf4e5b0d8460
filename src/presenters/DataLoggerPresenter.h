#pragma once

#include "models/UnitSession.h"
#include "models/data_models/AllSmuData.h"
#include "models/data_models/LongTime.h"
#include "presenters/ConfigurablePresenter.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class DataLoggerView;
class QSettings;
class RunContextFiles;

namespace models {
class RunRecorder;
class TableModel;
}  // namespace models

// The logic of the Data Logger tab: it logs one row per interval from the samples of the
// measurement loop, counts down a logging duration, streams each new row to a file, and
// saves, copies, deletes and clears the table. GUI thread only: samples and the loop's
// running state arrive by queued signals.
class DataLoggerPresenter : public QObject, public ConfigurablePresenter {
    Q_OBJECT

public:
    // Seconds of a monotonic clock.
    using Clock = std::function<double()>;

    // The view must outlive the presenter.
    explicit DataLoggerPresenter(DataLoggerView* view, QObject* parent = nullptr);
    // A stream still running ends here, and its context file is completed.
    ~DataLoggerPresenter() override;

    // Saves and streams write their context files through these (none: no context files).
    // A stream's context file is written when it starts and completed when it ends, with
    // the settings changed meanwhile.
    void setContextFiles(RunContextFiles* contextFiles);

    // Operations for the main window.
    void logData(const models::AllSmuData& sample);
    void setMeasurementRunning(bool running);
    // The Log Data toggle follows a call from outside without calling back.
    void setLogData(bool on);
    void setEnabled(bool enabled);
    // Running while the session measures; while it sweeps, logging is off and the tab
    // waits (the sweep has switched every channel off).
    void followSession(models::UnitSession::State state);
    void updateTheme(const QString& theme) override;
    void readConfig(QSettings& settings) override;
    void writeConfig(QSettings& settings) const override;

    // What the view's controls call.
    void setTimeInterval(const models::LongTime& time);
    void setLoggingDuration(const models::LongTime& duration);
    void saveData();
    void clearData();
    void setStreamData(bool on);
    void setSaveDirectory(const QString& text);
    void setFileName(const QString& text);
    void setFileType(const QString& text);
    void turnOffSave();
    void copyTableData();
    void deleteTableRows();
    void decrementRemainingTime();

    // Tests stand in their own clock.
    void setClock(Clock clock);

    bool isLogging() const { return m_logData; }
    bool isStreaming() const { return m_saveToFile; }
    bool isCounting() const { return m_timer.isActive(); }
    models::LongTime timeInterval() const { return m_timeInterval; }
    models::LongTime loggingDuration() const { return m_loggingDuration; }
    models::LongTime remainingTime() const { return m_remainingTime; }
    QString saveDirectory() const { return m_saveDirectory; }
    QString fileName() const { return m_fileName; }
    QString fileType() const { return m_fileType; }
    QString savePath() const { return m_savePath; }
    QString previousDirectory() const { return m_previousDirectory; }
    qsizetype currentRow() const { return m_currentRow; }

    const QStringList table_headers;
    models::TableModel* const table_model;

signals:
    void logging_signal(bool on);
    void message_signal(const QString& text);
    void error_signal(const QString& title, const QString& message);

private:
    void startTimedLogging();
    void stopTimedLogging();
    void streamRow(int row);
    void refuseStreaming(const QString& title, const QString& message);
    void setSaveToggle(bool on);
    void refreshMutedColour();
    // The stream's context file: begun when streaming starts (with the runs an existing
    // file's context held, when the rows go after them), completed when it stops.
    void beginStreamContext(bool appending);
    void writeStreamContext();
    void endStreamContext();

    DataLoggerView* m_view;
    Clock m_clock;

    bool m_running = false;
    bool m_logData = false;
    models::LongTime m_timeInterval{0, 0, 1.0};
    models::LongTime m_loggingDuration;
    models::LongTime m_remainingTime;
    bool m_saveToFile = false;
    QString m_previousDirectory;
    QString m_saveDirectory;
    QString m_fileName;
    QString m_fileType = QStringLiteral("csv");
    QString m_savePath;
    double m_startTime = 0.0;
    // The first sample is logged at once, whatever the clock reads.
    double m_lastTime = -std::numeric_limits<double>::infinity();
    qsizetype m_currentRow = 0;
    QTimer m_timer;
    QPointer<RunContextFiles> m_contextFiles;
    // Of the running stream: whether it has a context file, its recorder (once a unit is
    // there) and the runs of the file it appends to.
    bool m_streamContext = false;
    bool m_streamWaitsForUnit = false;
    std::shared_ptr<models::RunRecorder> m_streamRecorder;
    qint64 m_streamStartMs = 0;
    QJsonArray m_streamEarlierRuns;
};
