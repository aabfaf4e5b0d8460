/*
 * Logs the session's samples into a table, can stream each logged row to a file, and writes
 * context files that describe the run. logData keeps at most one sample per interval on a steady
 * clock. When a duration is set and a measurement runs, logData stops logging with the first
 * sample past that duration, while a one-second timer only counts the shown remainder down.
 * Streaming begins from the save toggle once directory, name and type check out; its context file
 * is opened, rewritten when a unit first appears, and closed when streaming stops or the presenter
 * goes. Any edit of directory, name or type turns streaming off, and the session's state enables
 * the view, stops logging on a sweep and starts or stops the timed count.
 */
#include "presenters/DataLoggerPresenter.h"

#include "KelvraFileFunctions/FileFunctions.h"
#include "KelvraFileFunctions/RunContextFile.h"
#include "KelvraFilePathChecker/FilePathChecker.h"
#include "KelvraWidgets/DirectoryLineEdit.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/TimeWidget.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "models/RunRecorder.h"
#include "models/TableModel.h"
#include "presenters/RunContextFiles.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "util/StoredValue.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerControlView.h"
#include "views/data_logger/LoggerSaveView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLoggingCategory>
#include <QSettings>
#include <QShortcut>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <optional>

Q_LOGGING_CATEGORY(lcDataLogger, "presenters.DataLoggerPresenter")

namespace {

// Every key of readConfig and writeConfig lives under this group.
const QString settingsGroup = QStringLiteral("presenters.DataLoggerPresenter");

// Seconds on a monotonic clock, so a change of wall-clock time cannot shorten or stretch an
// interval; setClock can replace it.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The moment of a logged row's "yy-MM-dd HH:mm:ss" text, in this century; none for a text
// of another shape.
std::optional<qint64> rowTime(const QString& text)
{
    // Any text that does not match the pattern exactly gives an invalid moment, and so no time.
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yy-MM-dd HH:mm:ss"));
    if (!moment.isValid()) {
        return std::nullopt;
    }
    // Two digits of a year read as the 1900s.
    return moment.addYears(100).toMSecsSinceEpoch();
}

// One cell per text, copied as it stands.
files::Row fileRow(const QStringList& texts)
{
    files::Row row;
    row.reserve(texts.size());
    for (const QString& text : texts) {
        row.append(text);
    }
    return row;
}

}  // namespace

// Both directories start at home; the save directory is then taken from the view's edit, and
// readConfig may replace both.
DataLoggerPresenter::DataLoggerPresenter(DataLoggerView* view, QObject* parent)
    : QObject(parent), table_headers{tr("Timestamp"),           tr("SMU 1 Voltage (V)"), tr("SMU 1 Current (A)"),
                                     tr("SMU 2 Voltage (V)"),   tr("SMU 2 Current (A)"), tr("Vsense 1 Voltage (V)"),
                                     tr("Vsense 2 Voltage (V)")},
      table_model(new models::TableModel(table_headers, this)), m_view(view), m_clock(steadySeconds),
      m_previousDirectory(QDir::homePath()), m_saveDirectory(QDir::homePath())
{
    m_view->table->setModel(table_model);
    refreshMutedColour();
    // Each tick only moves the remaining-time display; logging itself is ended in logData.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DataLoggerPresenter::decrementRemainingTime);

    LoggerControlView* control = m_view->logger_control;
    connect(control->log_toggle, &QAbstractButton::toggled, this, &DataLoggerPresenter::setLogData);
    connect(control->interval_spinbox, &TimeWidget::time_signal, this, &DataLoggerPresenter::setTimeInterval);
    connect(control->stop_spinbox, &TimeWidget::time_signal, this, &DataLoggerPresenter::setLoggingDuration);
    connect(control->save_action, &QAction::triggered, this, &DataLoggerPresenter::saveData);
    connect(control->clear_action, &QAction::triggered, this, &DataLoggerPresenter::clearData);

    LoggerSaveView* save = m_view->save_control;
    connect(save->save_confirm_toggle, &QAbstractButton::toggled, this, &DataLoggerPresenter::setStreamData);
    connect(save->directory_edit, &QLineEdit::textChanged, this, &DataLoggerPresenter::setSaveDirectory);
    connect(save->file_name_edit, &QLineEdit::textChanged, this, &DataLoggerPresenter::setFileName);
    connect(save->file_type_combo, &QComboBox::currentTextChanged, this, &DataLoggerPresenter::setFileType);
    // Read directly, because the textChanged connection above fires only on later edits.
    m_saveDirectory = save->directory_edit->text();

    connect(m_view->copy_shortcut, &QShortcut::activated, this, &DataLoggerPresenter::copyTableData);
    connect(m_view, &DataLoggerView::copy_data_signal, this, &DataLoggerPresenter::copyTableData);
    connect(m_view->delete_shortcut, &QShortcut::activated, this, &DataLoggerPresenter::deleteTableRows);
    connect(m_view, &DataLoggerView::delete_data_signal, this, &DataLoggerPresenter::deleteTableRows);
}

// Closes an open stream's context file, so its end time is written even when the window is going.
DataLoggerPresenter::~DataLoggerPresenter()
{
    endStreamContext();
}

void DataLoggerPresenter::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void DataLoggerPresenter::logData(const models::AllSmuData& sample)
{
    if (!m_logData) {
        return;
    }
    const double now = m_clock();
    // Logging ends with the first sample after the duration; only a running count can run out.
    if (m_loggingDuration && isCounting() && now - m_startTime >= m_loggingDuration.asSeconds()) {
        m_view->logger_control->timedLoggingFinished();
        setLogData(false);
        return;
    }
    // Example: interval 5 s, last row logged at 10 s. Samples at 12 s and 14.9 s are dropped, the
    // one at 15 s is kept.
    if (now - m_lastTime < m_timeInterval.asSeconds()) {
        return;
    }
    table_model->appendSample(sample);
    // The index of the row just appended, taken before streaming so streamRow writes exactly that
    // row.
    const int row = table_model->rowCount() - 1;
    if (m_saveToFile) {
        if (m_streamWaitsForUnit) {
            // Streaming began before a unit was there: its context starts with this unit.
            m_streamWaitsForUnit = false;
            writeStreamContext();
        }
        streamRow(row);
    }
    // Counts the table's rows after this sample; deleteTableRows and clearData lower it again.
    m_currentRow = table_model->rowCount();
    // Read again rather than reusing `now`, so the next interval is measured from the end of this
    // row's work, streaming included.
    m_lastTime = m_clock();
}

// Any failure to append ends streaming through setSaveToggle(false), which also closes the
// context. Later samples go to the table only.
void DataLoggerPresenter::streamRow(int row)
{
    try {
        files::appendToFile({fileRow(table_model->rowTexts(row))}, m_savePath);
    } catch (const util::Failure& failure) {
        util::logTraceback(lcDataLogger(), failure);
        emit error_signal(tr("Error Saving Data"), tr("Could not save data to %1, file may be open in another "
                                                      "program, or may lack permission to write.")
                                                       .arg(QDir::toNativeSeparators(m_savePath)));
        setSaveToggle(false);
    }
}

// The count runs only while logging is on and a measurement runs. A measurement that stops halts
// the count but leaves logging on.
void DataLoggerPresenter::setMeasurementRunning(bool running)
{
    m_running = running;
    if (!m_logData) {
        return;
    }
    if (!running) {
        stopTimedLogging();
    } else if (m_loggingDuration) {
        startTimedLogging();
    }
}

// The toggle is moved with its signals blocked, so a call from code does not come back through
// toggled. Turning on during a measurement restarts the count from the full duration.
void DataLoggerPresenter::setLogData(bool on)
{
    m_logData = on;
    ToggleSwitch* toggle = m_view->logger_control->log_toggle;
    if (toggle->isChecked() != on) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }
    if (on && m_running && m_loggingDuration) {
        startTimedLogging();
    }
    if (!on) {
        stopTimedLogging();
    }
    emit logging_signal(on);
}

void DataLoggerPresenter::setEnabled(bool enabled)
{
    m_view->setEnabled(enabled);
}

// A sweep takes the unit: logging is switched off and the view disabled until the state moves on.
// Only a change into or out of Measuring reaches setMeasurementRunning, so a repeated state does
// not restart the count.
void DataLoggerPresenter::followSession(models::UnitSession::State state)
{
    using State = models::UnitSession::State;
    if (state == State::Sweeping && m_logData) {
        setLogData(false);
    }
    setEnabled(state != State::Sweeping);
    if ((state == State::Measuring) != m_running) {
        setMeasurementRunning(state == State::Measuring);
    }
}

void DataLoggerPresenter::updateTheme(const QString& /*theme*/)
{
    m_view->logger_control->updateTheme();
    m_view->save_control->updateTheme();
    refreshMutedColour();
}

// Rows shown muted take the palette's placeholder colour, read again after each theme change.
void DataLoggerPresenter::refreshMutedColour()
{
    table_model->setMutedForeground(QApplication::palette().color(QPalette::PlaceholderText));
}

void DataLoggerPresenter::setTimeInterval(const models::LongTime& time)
{
    m_timeInterval = time;
}

// A new duration while counting restarts the count from it; a duration that tests false ends the
// count but not logging.
void DataLoggerPresenter::setLoggingDuration(const models::LongTime& duration)
{
    m_loggingDuration = duration;
    m_remainingTime = duration;
    if (m_logData && m_running) {
        if (duration) {
            startTimedLogging();
        } else {
            stopTimedLogging();
        }
    }
}

void DataLoggerPresenter::startTimedLogging()
{
    m_remainingTime = m_loggingDuration;
    m_startTime = m_clock();
    m_view->logger_control->timedLoggingStarted(m_remainingTime.toString());
    m_timer.start();
}

void DataLoggerPresenter::stopTimedLogging()
{
    m_timer.stop();
    m_view->logger_control->timedLoggingFinished();
}

// Example: 2.5 s left becomes 1.5 s; 0.5 s is not above one, so the next tick shows zero.
void DataLoggerPresenter::decrementRemainingTime()
{
    // Logging ends only with a sample; until one comes the count rests at zero.
    m_remainingTime = m_remainingTime.asSeconds() > 1.0 ? m_remainingTime - 1.0 : models::LongTime();
    m_view->logger_control->updateRemainingTime(m_remainingTime.toString());
}

// Checks in order the directory, the file name, the path itself, then that an existing path is a
// regular file. Each refusal clears m_savePath where it was set and puts the toggle back off.
void DataLoggerPresenter::setStreamData(bool on)
{
    if (!on) {
        m_saveToFile = false;
        setSaveToggle(false);
        m_view->save_control->enableSaveOptions(true);
        return;
    }
    if (m_saveDirectory.isEmpty()) {
        refuseStreaming(tr("No Save Directory Selected"), tr("Data cannot be saved, no save directory selected."));
        return;
    }
    if (m_fileName.isEmpty()) {
        refuseStreaming(tr("No File Name Entered"), tr("Data cannot be saved, no file name entered."));
        return;
    }
    // Example: directory "/data", name "run", type "csv" give "/data/run.csv".
    m_savePath = QDir(m_saveDirectory).filePath(m_fileName + QLatin1Char('.') + m_fileType);
    try {
        files::validFullPathCheck(m_savePath);
    } catch (const util::Failure& failure) {
        const QString path = QDir::toNativeSeparators(m_savePath);
        m_savePath.clear();
        refuseStreaming(
            tr("Invalid Save Location"),
            tr("The save location %1 is invalid for the following reason: %2").arg(path, failure.message()));
        return;
    }
    // Rows appended to a pipe or a device could not be taken back, and opening a pipe waits
    // for a reader: only a regular file takes the stream.
    if (QFileInfo::exists(m_savePath) && !files::isRegularFile(m_savePath)) {
        const QString path = QDir::toNativeSeparators(m_savePath);
        m_savePath.clear();
        refuseStreaming(tr("Invalid Save Location"), tr("The save location %1 is invalid for the following reason: %2")
                                                         .arg(path, tr("it is not a regular file")));
        return;
    }
    // A link to an existing file counts as the file; a dangling link does not.
    const bool appending = QFileInfo::exists(m_savePath);
    // Only a new file gets the header row; an existing file takes the rows after whatever it
    // holds.
    if (!appending) {
        try {
            files::saveToFile({fileRow(table_headers)}, m_savePath);
        } catch (const util::Failure& failure) {
            util::logTraceback(lcDataLogger(), failure);
            const QString path = QDir::toNativeSeparators(m_savePath);
            m_savePath.clear();
            refuseStreaming(tr("Error Saving Data"), tr("Could not create file to save data: %1").arg(path));
            return;
        }
    }
    m_view->save_control->enableSaveOptions(false);
    m_saveToFile = true;
    setSaveToggle(true);
    beginStreamContext(appending);
}

// Context is kept only when the context-file service exists and is enabled as streaming starts;
// that choice holds for the whole stream.
void DataLoggerPresenter::beginStreamContext(bool appending)
{
    m_streamContext = m_contextFiles != nullptr && m_contextFiles->isEnabled();
    if (!m_streamContext) {
        return;
    }
    // Rows after those of earlier streams: their context goes on with this one's.
    m_streamEarlierRuns = appending ? files::RunContextFile::runsOf(m_savePath) : QJsonArray();
    m_streamStartMs = QDateTime::currentMSecsSinceEpoch();
    writeStreamContext();
    // If startRun gave no recorder, the first streamed sample tries again.
    m_streamWaitsForUnit = !m_streamRecorder;
}

void DataLoggerPresenter::writeStreamContext()
{
    if (!m_streamContext || m_contextFiles == nullptr) {
        return;
    }
    // One recorder per stream, started on the first write and reused on each rewrite.
    if (!m_streamRecorder) {
        m_streamRecorder = m_contextFiles->startRun(QStringLiteral("Data Logger stream"));
    }
    models::RunContext context;
    if (m_streamRecorder) {
        context = m_streamRecorder->context();
    } else {
        context.front_end = QStringLiteral("Data Logger stream");
    }
    // The stream's own start replaces the recorder's, so the context begins when streaming did.
    context.start_ms = m_streamStartMs;
    m_contextFiles->write(context, m_savePath, m_streamEarlierRuns);
}

// Runs at most once per stream: m_streamContext is cleared first, so a later call, such as the
// destructor's after a toggle off, writes nothing.
void DataLoggerPresenter::endStreamContext()
{
    if (!m_streamContext) {
        return;
    }
    m_streamContext = false;
    m_streamWaitsForUnit = false;
    models::RunContext context;
    if (m_streamRecorder) {
        m_streamRecorder->finish();
        context = m_streamRecorder->context();
    } else {
        context.front_end = QStringLiteral("Data Logger stream");
        context.end_ms = QDateTime::currentMSecsSinceEpoch();
    }
    context.start_ms = m_streamStartMs;
    // Dropped so the next stream starts a new run.
    m_streamRecorder.reset();
    if (m_contextFiles != nullptr) {
        m_contextFiles->write(context, m_savePath, m_streamEarlierRuns);
    } else {
        // The window is going: written without anyone left to report to.
        try {
            files::RunContextFile::write(context, m_savePath, m_streamEarlierRuns);
        } catch (const util::Failure& failure) {
            qCWarning(lcDataLogger).noquote() << failure.message();
        }
    }
}

void DataLoggerPresenter::refuseStreaming(const QString& title, const QString& message)
{
    setSaveToggle(false);
    emit error_signal(title, message);
}

// Turning off also ends streaming and its context. Turning on only moves the toggle, since
// setStreamData has set the state already.
void DataLoggerPresenter::setSaveToggle(bool on)
{
    ToggleSwitch* toggle = m_view->save_control->save_confirm_toggle;
    if (!on) {
        m_saveToFile = false;
        m_view->save_control->enableSaveOptions(true);
        endStreamContext();
    }
    if (toggle->isChecked() != on) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }
}

void DataLoggerPresenter::setSaveDirectory(const QString& text)
{
    m_saveDirectory = text;
    turnOffSave();
}

void DataLoggerPresenter::setFileName(const QString& text)
{
    m_fileName = text;
    turnOffSave();
}

void DataLoggerPresenter::setFileType(const QString& text)
{
    // Takes the text after the last dot and drops trailing ')': a filter such as "CSV (*.csv)"
    // gives "csv".
    QString type = text.mid(text.lastIndexOf(QLatin1Char('.')) + 1);
    while (type.endsWith(QLatin1Char(')'))) {
        type.chop(1);
    }
    m_fileType = type;
    turnOffSave();
}

// Any edit of the save location stops a running stream, so rows never go on into a file other than
// the one whose context is open.
void DataLoggerPresenter::turnOffSave()
{
    setStreamData(false);
}

// Writes the header and every table row at once, to the path the dialog returns; an empty path
// means the dialog was cancelled.
void DataLoggerPresenter::saveData()
{
    const QString path = m_view->showSaveDialog(m_previousDirectory);
    if (path.isEmpty()) {
        return;
    }
    m_previousDirectory = QFileInfo(path).absolutePath();

    files::Table rows;
    const int count = table_model->rowCount();
    rows.reserve(count + 1);
    rows.append(fileRow(table_headers));
    for (int row = 0; row < count; ++row) {
        rows.append(fileRow(table_model->rowTexts(row)));
    }
    try {
        files::saveToFile(rows, path);
    } catch (const util::InvalidFileTypeError& failure) {
        emit error_signal(tr("Invalid File Type"), failure.message());
        return;
    } catch (const util::Failure& failure) {
        util::logTraceback(lcDataLogger(), failure);
        // The writer's own words say what went wrong (a full disk, a missing folder).
        emit error_signal(tr("Error Saving Data"),
                          tr("Could not save data to %1, file may be open in another program, or you may not have "
                             "permission to create/overwrite the selected file.")
                                  .arg(QDir::toNativeSeparators(path)) +
                              QStringLiteral("\n\n") + failure.message());
        return;
    }
    emit message_signal(tr("Data saved to %1").arg(QDir::toNativeSeparators(path)));
    if (m_contextFiles != nullptr && m_contextFiles->isEnabled()) {
        std::optional<qint64> first;
        std::optional<qint64> last;
        // The context spans the first and last rows' timestamps. An empty table or an unreadable
        // stamp falls back to the moment of saving.
        if (count > 0) {
            first = rowTime(table_model->cellText(0, 0));
            last = rowTime(table_model->cellText(count - 1, 0));
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        m_contextFiles->write(
            m_contextFiles->snapshot(QStringLiteral("Data Logger save"), first.value_or(now), last.value_or(now)),
            path);
    }
}

void DataLoggerPresenter::copyTableData()
{
    const QModelIndexList cells = m_view->table->selectionModel()->selectedIndexes();
    if (cells.isEmpty()) {
        return;
    }
    QString text;
    // Cells are joined in the order the selection gives them: a tab between cells of one row, a
    // newline where the row changes.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            text += cells[i].row() == cells[i - 1].row() ? QLatin1Char('\t') : QLatin1Char('\n');
        }
        text += table_model->cellText(cells[i].row(), cells[i].column());
    }
    QGuiApplication::clipboard()->setText(text);
}

void DataLoggerPresenter::deleteTableRows()
{
    if (!m_view->showDeleteConfirmation(false)) {
        return;
    }
    QItemSelectionModel* selection = m_view->table->selectionModel();
    QList<int> rows;
    for (const QItemSelectionRange& range : selection->selection()) {
        // Rows are gathered from each selection range, top to bottom.
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.append(row);
        }
    }
    // The selection would follow every removed run row by row; it goes with the rows anyway.
    selection->clearSelection();
    // m_currentRow drops by the count removeRowSet returns.
    m_view->removeRows([this, &rows] { m_currentRow -= table_model->removeRowSet(rows); });
}

void DataLoggerPresenter::clearData()
{
    if (!m_view->showDeleteConfirmation(true)) {
        return;
    }
    table_model->clearRows();
    m_currentRow = 0;
}

void DataLoggerPresenter::readConfig(QSettings& settings)
{
    LoggerSaveView* save = m_view->save_control;
    settings.beginGroup(settingsGroup);
    const QString previous = settings.value(QStringLiteral("previous_directory"), QDir::homePath()).toString();
    const QString directory = settings.value(QStringLiteral("save_directory")).toString();
    const QString name = settings.value(QStringLiteral("file_name")).toString();
    // storedInt bounds the stored index to the combo's entries, with the first type as default.
    const int type = util::storedInt(settings, QStringLiteral("file_type"), 0, 0, save->file_type_combo->count() - 1);
    settings.endGroup();

    // An empty stored directory falls back to home.
    m_previousDirectory = previous.isEmpty() ? QDir::homePath() : previous;
    // Setting the edits fires their textChanged handlers, which also turn streaming off.
    save->directory_edit->setText(directory);
    save->file_name_edit->setText(name);
    save->file_type_combo->setCurrentIndex(type);
}

void DataLoggerPresenter::writeConfig(QSettings& settings) const
{
    settings.beginGroup(settingsGroup);
    settings.setValue(QStringLiteral("previous_directory"), m_previousDirectory);
    settings.setValue(QStringLiteral("save_directory"), m_view->save_control->directory_edit->text());
    // The name is stored from the member, while directory and type are read from the widgets; the
    // same edits keep both current.
    settings.setValue(QStringLiteral("file_name"), m_fileName);
    settings.setValue(QStringLiteral("file_type"), m_view->save_control->file_type_combo->currentIndex());
    settings.endGroup();
}

// Null means no context is written while streaming; a stream still open at destruction then writes
// its context file directly.
void DataLoggerPresenter::setContextFiles(RunContextFiles* contextFiles)
{
    m_contextFiles = contextFiles;
}
