/*
 * Exercises the data logger tab end to end: each test builds a view and its presenter, feeds
 * measurement samples through the presenter and checks the table model, the widgets, the files on
 * disk and the emitted signals. Time is never read from the system; every test moves a clock value
 * the presenter reads. Questions the view would ask the user are answered by a scripted dialogs
 * object that also records what was asked. All files go into one temporary directory, split into
 * per-test subdirectories, and some tests drop privileges or cap file size for a scope to make
 * writes fail.
 */
#include "KelvraWidgets/BoundedDoubleSpinBox.h"
#include "KelvraWidgets/BoundedSpinBox.h"
#include "KelvraWidgets/DirectoryLineEdit.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/TimeWidget.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "models/TableModel.h"
#include "presenters/DataLoggerPresenter.h"
#include "support/ScriptedDialogs.h"
#include "support/TestFiles.h"
#include "support/Unprivileged.h"
#include "views/StatusBarView.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerControlView.h"
#include "views/data_logger/LoggerSaveView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <numeric>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

using models::AllSmuData;
using models::LongTime;

using testfiles::FileSizeLimit;

namespace {

// Builds one sample whose SMU 1 voltage varies by test while every other channel holds fixed
// nonzero values, so a dash in the table can only come from a channel set to zero or empty. A
// voltage of 0 is shown as "-", which the tests rely on for the first row.
AllSmuData sample(double smu1Voltage, const QString& time = QStringLiteral("24-05-17 14:03:22"))
{
    AllSmuData data;
    data.timestamp = time;
    data.smu1 = {smu1Voltage, 1e-05};
    data.smu2 = {2.0, 0.25};
    data.vs1 = 0.5;
    data.vs2 = -0.5;
    return data;
}

// Reads a whole file; on failure it returns a marker text instead of an empty array, so a missing
// file never compares equal to an empty expected result.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The header line each streamed or saved CSV file is expected to start with; the tab-delimited
// cases derive theirs by turning every comma into a tab.
const QByteArray csvHeader("Timestamp,SMU 1 Voltage (V),SMU 1 Current (A),SMU 2 Voltage (V),SMU 2 Current (A),"
                           "Vsense 1 Voltage (V),Vsense 2 Voltage (V)\n");

// One tab with its presenter, a clock the test moves and dialogs the test answers.
struct Tab {
    // Members initialise in declaration order, not in this list's order: now, then dialogs, then
    // view (which is given the dialogs), then presenter (which is given the view), so the view
    // must be declared before the presenter. The clock lambda reads this object's now each time it
    // is called, so tests move time by assigning to now.
    Tab() : dialogs(std::make_shared<ScriptedDialogs>()), view(nullptr, dialogs), presenter(&view)
    {
        presenter.setClock([this] { return now; });
        view.resize(1200, 500);
    }

    ToggleSwitch* logToggle() const { return view.logger_control->log_toggle; }
    ToggleSwitch* saveToggle() const { return view.save_control->save_confirm_toggle; }
    QString countdown() const
    {
        // Joins the label and the time text, so an empty result means both are cleared, which is
        // how the tests check that no countdown is shown.
        return view.logger_control->remaining_label->text() + view.logger_control->remaining_time->text();
    }
    // Only the seconds field is set; hours and minutes keep their defaults, so the duration in
    // seconds equals the argument up to the field's rounding.
    void setDuration(int seconds) { view.logger_control->stop_spinbox->second_spinbox->setValue(seconds); }
    // Streams to `name`.csv in `directory` through the fields and the toggle.
    void stream(const QString& directory, const QString& name)
    {
        view.save_control->directory_edit->setText(directory);
        view.save_control->file_name_edit->setText(name);
        // The click must come after both fields are filled, because the tests expect that editing
        // a field while streaming switches streaming off.
        saveToggle()->click();
    }
    void selectCells(const QList<QPair<int, int>>& cells)
    {
        // Adds each cell to the table's current selection without clearing it first, so repeated
        // calls build up a selection; an empty list leaves the selection as it was.
        QItemSelectionModel* selection = view.table->selectionModel();
        for (const auto& [row, column] : cells) {
            selection->select(presenter.table_model->index(row, column), QItemSelectionModel::Select);
        }
    }
    // Reads displayed text straight from the model, row by row, so it reflects deletions without
    // needing the view to repaint.
    QStringList column(int col) const
    {
        QStringList texts;
        for (int row = 0; row < presenter.table_model->rowCount(); ++row) {
            texts << presenter.table_model->cellText(row, col);
        }
        return texts;
    }

    // Starts at 1000 so a test can step back or forward from it without going below zero.
    double now = 1000.0;
    std::shared_ptr<ScriptedDialogs> dialogs;
    DataLoggerView view;
    DataLoggerPresenter presenter;
};

}  // namespace

class TestDataLogger : public QObject {
    Q_OBJECT

private:
    // Holds every scratch directory and settings file of the run; it is removed with the test
    // object at the end.
    QTemporaryDir m_dir;

    // Creates the named subdirectory if needed and returns its path; calling it again with the
    // same name returns the same directory, so data rows that share a name also share its
    // contents.
    QString scratchDir(const QString& name)
    {
        QDir(m_dir.path()).mkpath(name);
        return m_dir.filePath(name);
    }

private slots:
    // Each later test writes under this directory, so nothing can run if it could not be created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void rowsKeepTheIntervalWhateverTheSampleRate_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<double>("period");
        QTest::addColumn<QList<int>>("logged");  // sample numbers that become rows
        // The interval is counted from the last logged row, not on a fixed grid: with samples
        // every 0.3 s, sample 4 (1.2 s) is the first at least 1 s after sample 0, then sample 8
        // (2.4 s) is the first at least 1 s after 1.2, and so on. A fixed 1 s grid would instead
        // have picked samples 4, 7, 10, ...
        QTest::newRow("1 s, samples every 0.3 s") << 1.0 << 0.3 << QList<int>{0, 4, 8, 12, 16};
        QTest::newRow("2.5 s, samples every 1 s") << 2.5 << 1.0 << QList<int>{0, 3, 6, 9, 12, 15, 18};
        QList<int> everySample(20);
        std::iota(everySample.begin(), everySample.end(), 0);
        // When samples arrive more slowly than the interval, every sample is at least one interval
        // after the previous row, so all 20 become rows.
        QTest::newRow("1 s, samples every 2 s") << 1.0 << 2.0 << everySample;
    }
    void rowsKeepTheIntervalWhateverTheSampleRate()
    {
        QFETCH(double, interval);
        QFETCH(double, period);
        QFETCH(QList<int>, logged);
        Tab tab;
        tab.view.logger_control->interval_spinbox->second_spinbox->setValue(interval);
        QCOMPARE(tab.presenter.timeInterval(), interval);
        // Logging only counts as running while a measurement loop runs, so the loop is started
        // before the toggle is clicked.
        tab.presenter.setMeasurementRunning(true);
        tab.logToggle()->click();
        QVERIFY(tab.presenter.isLogging());
        for (int n = 0; n < 20; ++n) {
            tab.now = 1000.0 + n * period;
            tab.presenter.logData(sample(n));
        }
        QStringList expected;
        for (const int n : logged) {
            // Sample 0 has a zero SMU 1 voltage and so shows as a dash; other whole numbers are
            // shown with one decimal, e.g. 4 as "4.0".
            expected << (n == 0 ? QStringLiteral("-") : QString::number(n) + QStringLiteral(".0"));
        }
        QCOMPARE(tab.column(1), expected);
        QCOMPARE(tab.presenter.currentRow(), logged.size());

        // Off means off; on again, the next row waits a whole interval after the last one.
        tab.logToggle()->click();
        tab.now += interval;
        // Logging is off here, so this sample must not add a row even though a full interval has
        // passed.
        tab.presenter.logData(sample(100));
        QCOMPARE(tab.presenter.table_model->rowCount(), logged.size());
        tab.logToggle()->click();
        // No clock step before this sample: the last logged time is at least an interval behind
        // now, so the first sample after switching back on becomes a row at once.
        tab.presenter.logData(sample(101));
        QCOMPARE(tab.column(1).last(), QStringLiteral("101.0"));
    }

    void timedLoggingCountsDownAndEnds()
    {
        Tab tab;
        StatusBarView statusBar;
        // The status bar is wired as the main window would wire it, so its label shows what the
        // logging signal last said.
        connect(&tab.presenter, &DataLoggerPresenter::logging_signal, &statusBar, &StatusBarView::setLoggingStatus);
        QSignalSpy logging(&tab.presenter, &DataLoggerPresenter::logging_signal);
        tab.presenter.setMeasurementRunning(true);
        tab.setDuration(10);
        QCOMPARE(tab.presenter.loggingDuration(), 10.0);
        QCOMPARE(tab.countdown(), QString());  // nothing counts before logging is on

        // Two rounds check that a timed run can be started again after it ended itself, with a
        // fresh 10 s count and the row count carrying on from the first round.
        for (int round = 0; round < 2; ++round) {
            const double start = tab.now;
            tab.logToggle()->click();
            QCOMPARE(statusBar.logging_label->text(), QStringLiteral("Logging: Enabled"));
            // The text is built from the label and the time text joined with no separator; the
            // time text here ends in two spaces.
            QCOMPARE(tab.countdown(), QStringLiteral("Remaining Time: 00:00:10  "));
            QVERIFY(tab.presenter.isCounting());
            // One manual tick stands in for a timer firing, so only the shown countdown changes;
            // rows still follow the clock in now.
            tab.presenter.decrementRemainingTime();
            QCOMPARE(tab.countdown(), QStringLiteral("Remaining Time: 00:00:09  "));
            const int rowsBefore = tab.presenter.table_model->rowCount();
            // With the default 1 s interval, samples at 0, 3 and 9.9 s are each at least a second
            // apart and all fall inside the 10 s duration, giving three rows.
            for (const double at : {0.0, 3.0, 9.9}) {
                tab.now = start + at;
                tab.presenter.logData(sample(at));
            }
            QCOMPARE(tab.presenter.table_model->rowCount(), rowsBefore + 3);
            // The first sample once the duration has passed ends logging and is not logged.
            tab.now = start + 10.0;
            tab.presenter.logData(sample(10.0));
            QCOMPARE(tab.presenter.table_model->rowCount(), rowsBefore + 3);
            QVERIFY(!tab.presenter.isLogging());
            QVERIFY(!tab.logToggle()->isChecked());
            QVERIFY(!tab.presenter.isCounting());
            QCOMPARE(tab.countdown(), QString());
            QCOMPARE(statusBar.logging_label->text(), QStringLiteral("Logging: Disabled"));
            // The spy's last recorded emission must carry false, so ending by duration announces
            // logging as off.
            QCOMPARE(logging.takeLast().at(0).toBool(), false);
            // Moves the clock on before the next round so its start time differs from this round's
            // end.
            tab.now += 5.0;
        }
    }

    void countdownRestsAtZero()
    {
        Tab tab;
        tab.setDuration(3);
        tab.presenter.setMeasurementRunning(true);
        tab.presenter.setLogData(true);
        // Six ticks against a 3 s duration: the count reaches zero after three and the test
        // expects the further three to leave it there and keep counting, since ending is left to
        // the next sample.
        for (int tick = 0; tick < 6; ++tick) {
            tab.presenter.decrementRemainingTime();
        }
        QCOMPARE(tab.countdown(), QStringLiteral("Remaining Time: 00:00:00  "));
        QCOMPARE(tab.presenter.remainingTime(), 0.0);
        QVERIFY(tab.presenter.isCounting());
    }

    void loopStoppingAndStartingDuringTimedLogging()
    {
        Tab tab;
        tab.setDuration(10);
        tab.presenter.setLogData(true);
        // Logging is on but no loop runs, so no countdown is shown yet.
        QCOMPARE(tab.countdown(), QString());  // logging on, but no loop yet
        tab.presenter.setMeasurementRunning(true);
        QCOMPARE(tab.countdown(), QStringLiteral("Remaining Time: 00:00:10  "));
        tab.presenter.decrementRemainingTime();
        tab.now += 8.0;
        // Stopping the loop hides the countdown and stops counting but leaves logging and its
        // toggle on.
        tab.presenter.setMeasurementRunning(false);
        QVERIFY(!tab.presenter.isCounting());
        QCOMPARE(tab.countdown(), QString());
        QVERIFY(tab.presenter.isLogging());
        QVERIFY(tab.logToggle()->isChecked());

        tab.now += 30.0;
        // A restarted loop starts the count again from the full 10 s, not from the 9 s it had
        // reached, and measures from the new start: 9 s in is still inside the duration even
        // though the clock passed 47 s since the first start.
        tab.presenter.setMeasurementRunning(true);
        QCOMPARE(tab.countdown(), QStringLiteral("Remaining Time: 00:00:10  "));
        tab.now += 9.0;  // 9 s into the new count: still logging
        tab.presenter.logData(sample(1.0));
        QVERIFY(tab.presenter.isLogging());
        QCOMPARE(tab.presenter.table_model->rowCount(), 1);

        // A zero duration stops the count, and logging goes on without end.
        tab.setDuration(0);
        QVERIFY(!tab.presenter.isCounting());
        QCOMPARE(tab.countdown(), QString());
        tab.now += 100.0;
        tab.presenter.logData(sample(2.0));
        QVERIFY(tab.presenter.isLogging());
        QCOMPARE(tab.presenter.table_model->rowCount(), 2);
    }

    void channelsOffAreDashedGreyedAndWritten()
    {
        Tab tab;
        const QString dir = scratchDir(QStringLiteral("dashes"));
        // Streaming is switched on before logging; the single row below is then both shown in the
        // table and appended to run.csv.
        tab.stream(dir, QStringLiteral("run"));
        QVERIFY(tab.presenter.isStreaming());
        tab.presenter.setLogData(true);
        AllSmuData half = sample(1.5);
        // An empty SMU 2 reading and a zero Vsense 2 stand for channels that are off; both must
        // show as dashes while SMU 1 and Vsense 1 keep their numbers.
        half.smu2 = {};
        half.vs2 = 0.0;
        tab.presenter.logData(half);
        const models::TableModel* model = tab.presenter.table_model;
        QCOMPARE(model->rowTexts(0), QStringList({"24-05-17 14:03:22", "1.5", "1e-05", "-", "-", "0.5", "-"}));
        // Dashed cells use the palette's placeholder text colour; cells with numbers return no
        // foreground value at all, leaving the view's default colour.
        const QColor grey = QApplication::palette().color(QPalette::PlaceholderText);
        QCOMPARE(model->data(model->index(0, 3), Qt::ForegroundRole).value<QColor>(), grey);
        QVERIFY(!model->data(model->index(0, 1), Qt::ForegroundRole).isValid());
        // The file gets the same dash text as the table, so the written row matches the shown row.
        QCOMPARE(contents(dir + QStringLiteral("/run.csv")), csvHeader + "24-05-17 14:03:22,1.5,1e-05,-,-,0.5,-\n");
    }

    void streamingToANewAndAnExistingFile_data()
    {
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray rowA("24-05-17 14:03:22,1.0,1e-05,2.0,0.25,0.5,-0.5\n");
        const QByteArray rowB("24-05-17 14:03:23,2.0,1e-05,2.0,0.25,0.5,-0.5\n");
        // Index 0 of the file type combo is CSV and 1 is tab-delimited text; the expected bytes
        // include the header only when the file did not exist before.
        QTest::newRow("new csv") << 0 << QByteArray() << csvHeader + rowA + rowB;
        // An existing file is appended to as it stands: no second header is written even though
        // its first line already is one, and its old content is kept.
        QTest::newRow("existing csv") << 0 << csvHeader + "old\n" << csvHeader + "old\n" + rowA + rowB;
        QByteArray tabbed = csvHeader + rowA + rowB;
        // The tab-delimited file is the CSV text with every comma turned into a tab, header
        // included.
        tabbed.replace(',', '\t');
        QTest::newRow("new txt") << 1 << QByteArray() << tabbed;
    }
    void streamingToANewAndAnExistingFile()
    {
        QFETCH(int, typeIndex);
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, expected);
        Tab tab;
        // The data tag goes into the directory name so each data row writes to its own directory.
        const QString dir = scratchDir(QStringLiteral("stream%1").arg(QTest::currentDataTag()));
        const QString path = dir + (typeIndex == 0 ? QStringLiteral("/log.csv") : QStringLiteral("/log.txt"));
        // Clears any file left at this path before the row sets up the state it needs.
        QFile::remove(path);
        if (!existing.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(existing);
        }
        tab.presenter.setLogData(true);
        // This row goes into the table only: rows logged before streaming starts are never written
        // to the file.
        tab.presenter.logData(sample(0.75));  // logged before streaming: never written
        tab.view.save_control->file_type_combo->setCurrentIndex(typeIndex);
        tab.stream(dir, QStringLiteral("log"));
        QVERIFY(tab.presenter.isStreaming());
        QCOMPARE(tab.presenter.savePath(), path);
        QVERIFY(tab.saveToggle()->isChecked());
        QVERIFY(!tab.view.save_control->directory_edit->isEnabled());
        QVERIFY(!tab.view.save_control->file_name_edit->isEnabled());
        QVERIFY(!tab.view.save_control->file_type_combo->isEnabled());
        // The header alone reaches a new file at once.
        QCOMPARE(contents(path), existing.isEmpty() ? expected.left(expected.indexOf('\n') + 1) : existing);

        // The clock moves a full second before each sample so the default 1 s interval lets both
        // become rows.
        tab.now += 1.0;
        tab.presenter.logData(sample(1.0));
        tab.now += 1.0;
        tab.presenter.logData(sample(2.0, QStringLiteral("24-05-17 14:03:23")));
        QCOMPARE(contents(path), expected);

        // Editing a field ends streaming; no later row reaches the file.
        tab.view.save_control->file_name_edit->setText(QStringLiteral("other"));
        QVERIFY(!tab.presenter.isStreaming());
        QVERIFY(!tab.saveToggle()->isChecked());
        QVERIFY(tab.view.save_control->file_name_edit->isEnabled());
        tab.now += 1.0;
        tab.presenter.logData(sample(3.0));
        QCOMPARE(contents(path), expected);
        // Four rows in the table: the one before streaming, the two streamed and the one after
        // streaming stopped.
        QCOMPARE(tab.presenter.table_model->rowCount(), 4);
    }

    void refusalsOfSwitchingStreamingOn_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // Each message has the scratch directory written as a placeholder, filled in by the test
        // once the directory is known.
        QTest::addColumn<QString>("message");  // {dir} is the scratch directory
        QTest::newRow("no directory") << ""
                                      << "log"
                                      << "No Save Directory Selected"
                                      << "Data cannot be saved, no save directory selected.";
        QTest::newRow("no name") << "{dir}"
                                 << ""
                                 << "No File Name Entered"
                                 << "Data cannot be saved, no file name entered.";
        // The path in the message is the directory plus the file name with the chosen type's
        // extension.
        QTest::newRow("missing directory")
            << "{dir}/missing"
            << "log"
            << "Invalid Save Location"
            << "The save location {dir}/missing/log.csv is invalid for the following reason: "
               "Save directory does not exist";
        QTest::newRow("unwritable directory")
            << "{dir}/locked"
            << "log"
            << "Invalid Save Location"
            << "The save location {dir}/locked/log.csv is invalid for the following reason: "
               "Save path is not writable";
        QTest::newRow("a pipe") << "{dir}"
                                << "pipe"
                                << "Invalid Save Location"
                                << "The save location {dir}/pipe.csv is invalid for the following reason: it is not "
                                   "a regular file";
        QTest::newRow("a link to a device") << "{dir}"
                                            << "device"
                                            << "Invalid Save Location"
                                            << "The save location {dir}/device.csv is invalid for the following "
                                               "reason: it is not a regular file";
        // The dangling link points into a directory that does not exist, so opening it to create
        // the file fails.
        QTest::newRow("file cannot be made") << "{dir}"
                                             << "dangling"
                                             << "Error Saving Data"
                                             << "Could not create file to save data: {dir}/dangling.csv";
    }
    void refusalsOfSwitchingStreamingOn()
    {
        QFETCH(QString, directory);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, message);
        const QString dir = scratchDir(QStringLiteral("refusals"));
        // Open to the unprivileged user, except the locked directory.
        QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
        QDir(dir).mkpath(QStringLiteral("locked"));
        QFile::setPermissions(dir + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                                   QFileDevice::ReadOther | QFileDevice::ExeOther);
        // A link that leads into a directory that is not there: no file, and none can be made.
        QFile::link(dir + QStringLiteral("/nowhere/x.csv"), dir + QStringLiteral("/dangling.csv"));
        // Opening a pipe to write waits for a reader: streaming must find out without opening it so.
        ::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.csv")).constData(), 0666);
        // A link to a device: checking the file must follow the link and see that the target is
        // not a regular file.
        QFile::link(QStringLiteral("/dev/null"), dir + QStringLiteral("/device.csv"));

        Tab tab;
        QSignalSpy errors(&tab.presenter, &DataLoggerPresenter::error_signal);
        {
            // The attempt to stream happens while asUser is alive; it ends at the closing brace,
            // before the checks.
            const Unprivileged asUser;
            // QString::replace changes directory in place and returns it, so the filled-in path is
            // what is passed.
            tab.stream(directory.replace(QStringLiteral("{dir}"), dir), name);
        }
        // Exactly one error per refusal, carrying a title and a message as its first and second
        // arguments.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), title);
        QCOMPARE(errors.at(0).at(1).toString(), message.replace(QStringLiteral("{dir}"), dir));
        QVERIFY(!tab.presenter.isStreaming());
        QVERIFY(!tab.saveToggle()->isChecked());
        // After a refusal no save path is kept and the fields stay editable.
        QCOMPARE(tab.presenter.savePath(), QString());
        QVERIFY(tab.view.save_control->directory_edit->isEnabled());
        // A refused attempt must not create the missing directory the dangling link points into.
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/nowhere")));
    }

    void failedAppendKeepsTheRowAndNoPartOfIt_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("directory made unwritable") << "unwritable";
        QTest::newRow("size limit reached mid-row") << "limit";
    }
    void failedAppendKeepsTheRowAndNoPartOfIt()
    {
        QFETCH(QString, fault);
        const QString dir = scratchDir(QStringLiteral("append-") + fault);
        const QString path = dir + QStringLiteral("/log.csv");
        Tab tab;
        QSignalSpy errors(&tab.presenter, &DataLoggerPresenter::error_signal);
        tab.presenter.setLogData(true);
        tab.stream(dir, QStringLiteral("log"));
        QVERIFY(tab.presenter.isStreaming());
        tab.presenter.logData(sample(1.0));
        QCOMPARE(errors.count(), 0);
        const QByteArray before = contents(path);
        // Two newlines: the header written when streaming started, and the one row logged since.
        QCOMPARE(before.count('\n'), 2);

        if (fault == QLatin1String("unwritable")) {
            // The file is deleted and its directory made read-only, so the next append has to make
            // a new file and cannot.
            QVERIFY(QFile::remove(path));
            QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777));
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
            const Unprivileged asUser;
            tab.now += 1.0;
            tab.presenter.logData(sample(2.0));
        } else {
            // Leaves room for 20 more bytes, less than the 46 bytes a row such as "24-05-17
            // 14:03:22,2.0,1e-05,2.0,0.25,0.5,-0.5\n" takes, so only part of the row could fit;
            // the file must still end unchanged.
            const FileSizeLimit fullDisk(before.size() + 20);
            tab.now += 1.0;
            tab.presenter.logData(sample(2.0));
        }
        // One error only; the failing append stops streaming, so later rows cannot repeat it.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Error Saving Data"));
        QCOMPARE(errors.at(0).at(1).toString(),
                 QStringLiteral("Could not save data to %1, file may be open in another program, or may lack "
                                "permission to write.")
                     .arg(path));
        QVERIFY(!tab.presenter.isStreaming());
        QVERIFY(!tab.saveToggle()->isChecked());
        QVERIFY(tab.view.save_control->file_name_edit->isEnabled());
        // A write failure ends streaming only; logging goes on and the row that failed to be
        // written is still added to the table.
        QVERIFY(tab.presenter.isLogging());
        QCOMPARE(tab.column(1).last(), QStringLiteral("2.0"));
        if (fault == QLatin1String("unwritable")) {
            QVERIFY(!QFileInfo::exists(path));
            // Gives the owner write access back so the temporary directory can remove its contents
            // at the end.
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else {
            QCOMPARE(contents(path), before);
        }
        // Logging goes on into the table.
        tab.now += 1.0;
        tab.presenter.logData(sample(3.0));
        QCOMPARE(tab.column(1).last(), QStringLiteral("3.0"));
        QCOMPARE(errors.count(), 1);
    }

    void copyingSelections_data()
    {
        QTest::addColumn<QList<QPair<int, int>>>("cells");
        QTest::addColumn<QString>("text");
        // Cells of one row are joined by tabs and rows by newlines, in row order; rows with
        // nothing selected leave no blank lines.
        QTest::newRow("two cells in a row, one in the next")
            << QList<QPair<int, int>>{{0, 1}, {0, 2}, {1, 1}} << "1.0\t1e-05\n2.0";
        QTest::newRow("one cell") << QList<QPair<int, int>>{{2, 6}} << "-0.5";
        // Cells in different columns of different rows each stand on their own line with no
        // padding for the missing columns; row 3 holds the 0.0 sample, shown as a dash.
        QTest::newRow("a dash and a time") << QList<QPair<int, int>>{{0, 0}, {3, 1}} << "24-05-17 14:03:22\n-";
    }
    void copyingSelections()
    {
        using Cells = QList<QPair<int, int>>;
        QFETCH(Cells, cells);
        QFETCH(QString, text);
        Tab tab;
        tab.presenter.setLogData(true);
        for (const double v : {1.0, 2.0, 3.0, 0.0}) {
            tab.now += 1.0;
            tab.presenter.logData(sample(v));
        }
        tab.selectCells(cells);
        // The signal is emitted directly, as the view's copy action would, so the presenter's copy
        // runs without a keyboard.
        emit tab.view.copy_data_signal();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    void copyKeyWithNothingSelectedKeepsTheClipboard()
    {
        Tab tab;
        tab.presenter.setLogData(true);
        tab.presenter.logData(sample(1.0));
        tab.view.show();
        tab.view.activateWindow();
        // The window must be active for the table's key sequences to reach their shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(&tab.view));
        tab.view.table->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        // With nothing selected, the copy key must leave whatever the clipboard held.
        QTest::keySequence(tab.view.table, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        tab.selectCells({{0, 1}});
        QTest::keySequence(tab.view.table, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1.0"));
        // The Delete key asks first, then removes the selected row.
        tab.dialogs->yes = true;
        QTest::keySequence(tab.view.table, QKeySequence::Delete);
        QCOMPARE(tab.dialogs->asked,
                 QStringList{"Delete Data From Table: Are you sure you want to delete the selected data?"});
        QCOMPARE(tab.presenter.table_model->rowCount(), 0);
    }

    void deletingRows_data()
    {
        QTest::addColumn<QList<QPair<int, int>>>("cells");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("three rows, cells of two columns")
            << QList<QPair<int, int>>{{1, 0}, {1, 3}, {2, 2}, {4, 6}} << true << QStringList{"1.0", "4.0", "6.0"};
        QTest::newRow("answered No") << QList<QPair<int, int>>{{1, 0}} << false
                                     << QStringList{"1.0", "2.0", "3.0", "4.0", "5.0", "6.0"};
        QTest::newRow("nothing selected")
            << QList<QPair<int, int>>{} << true << QStringList{"1.0", "2.0", "3.0", "4.0", "5.0", "6.0"};
    }
    void deletingRows()
    {
        using Cells = QList<QPair<int, int>>;
        QFETCH(Cells, cells);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        Tab tab;
        tab.presenter.setLogData(true);
        for (int n = 1; n <= 6; ++n) {
            tab.now += 1.0;
            tab.presenter.logData(sample(n));
        }
        tab.selectCells(cells);
        tab.dialogs->yes = yes;
        emit tab.view.delete_data_signal();
        QCOMPARE(tab.dialogs->asked.size(), 1);
        QCOMPARE(tab.column(1), left);
        // The presenter's current row follows the row count after deletion, so the next row is
        // appended at the end and not where deleted rows were.
        QCOMPARE(tab.presenter.currentRow(), left.size());
        // The next row goes to the end.
        tab.now += 1.0;
        tab.presenter.logData(sample(7.0));
        QCOMPARE(tab.column(1), left << QStringLiteral("7.0"));
        QCOMPARE(tab.presenter.currentRow(), left.size());
    }

    // Past a thousand runs the model announces one reset instead; the tab looks the same.
    void scatteredRowsGoAndTheViewStays_data()
    {
        QTest::addColumn<int>("runs");
        // The data rows sit on either side of the model's limit for announcing each removed run of
        // rows on its own.
        const int most = static_cast<int>(models::TableModel::MOST_ANNOUNCED_RUNS);
        QTest::newRow("announced run by run") << most;
        QTest::newRow("announced as a reset") << most + 1;
    }
    void scatteredRowsGoAndTheViewStays()
    {
        QFETCH(int, runs);
        Tab tab;
        tab.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab.view));
        tab.presenter.setLogData(true);
        // With LongTime() as interval every sample becomes a row even though the clock never
        // moves, as the row counts below require.
        tab.presenter.setTimeInterval(LongTime());
        // Rows 1, 4, 7, ... are removed, one run each; the 600 extra rows keep the table long
        // enough to scroll, and the last row, 3 * runs + 599, is 2 more than a multiple of 3, so
        // it stays.
        const int rows = 3 * runs + 600;
        for (int n = 0; n < rows; ++n) {
            tab.presenter.logData(sample(n));
        }
        QCoreApplication::processEvents();
        QTableView* table = tab.view.table;
        const models::TableModel* model = tab.presenter.table_model;
        // Scrolls to the middle first so the test can check that deleting rows above and below
        // leaves the scroll position where it was.
        table->scrollTo(model->index(rows / 2, 0), QAbstractItemView::PositionAtTop);
        const int scrolled = table->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        {
            QItemSelection rowsOneModThree;
            for (int run = 0; run < runs; ++run) {
                rowsOneModThree.select(model->index(3 * run + 1, 0), model->index(3 * run + 1, 6));
            }
            table->selectionModel()->select(rowsOneModThree, QItemSelectionModel::Select);
        }
        emit tab.view.delete_data_signal();
        QCoreApplication::processEvents();

        QCOMPARE(model->rowCount(), rows - runs);
        QCOMPARE(tab.presenter.currentRow(), rows - runs);
        const QStringList left = tab.column(1);
        // Rows 1 and 4 are gone, so the first four left hold samples 0 (shown as a dash), 2, 3 and
        // 5.
        QCOMPARE(left.mid(0, 4), QStringList({"-", "2.0", "3.0", "5.0"}));
        QCOMPARE(left.last(), QStringLiteral("%1.0").arg(rows - 1));
        QCOMPARE(table->verticalScrollBar()->value(), scrolled);
        QHeaderView* numbers = table->verticalHeader();
        // The row number header must follow the new count whichever way the removal was announced.
        QCOMPARE(numbers->count(), rows - runs);
        // The row numbers still select rows of the table.
        QCOMPARE(numbers->selectionModel(), table->selectionModel());
    }

    void clearingTheTable()
    {
        Tab tab;
        tab.presenter.setLogData(true);
        tab.presenter.logData(sample(1.0));
        // Answering No must leave the table as it was; the same action is then triggered again and
        // answered Yes.
        tab.dialogs->yes = false;
        tab.view.logger_control->clear_action->trigger();
        QCOMPARE(tab.presenter.table_model->rowCount(), 1);
        tab.dialogs->yes = true;
        tab.view.logger_control->clear_action->trigger();
        QCOMPARE(tab.presenter.table_model->rowCount(), 0);
        QCOMPARE(tab.presenter.currentRow(), 0);
        QCOMPARE(tab.dialogs->asked.last(),
                 QStringLiteral("Delete Data From Table: Are you sure you want to clear all data from the table?"));
    }

    void savingTheTable_data()
    {
        QTest::addColumn<QString>("typed");  // relative to the scratch directory
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString csv = QStringLiteral("CSV (Comma delimited) (*.csv)");
        const QString txt = QStringLiteral("Text (Tab delimited) (*.txt)");
        // Columns: the path typed relative to the scratch directory, the filter chosen, the file
        // expected on disk (empty when none), and the error title, empty for a save that must
        // succeed with only a message.
        QTest::newRow("csv") << "table.csv" << csv << "table.csv"
                             << ""
                             << "Data saved to {dir}/table.csv";
        // A name with no extension takes the one from the chosen filter, here .txt.
        QTest::newRow("no extension takes the filter's") << "table" << txt << "table.txt"
                                                         << ""
                                                         << "Data saved to {dir}/table.txt";
        QTest::newRow("another extension") << "table.dat" << csv << ""
                                           << "Invalid File Type"
                                           << "Invalid file type: .dat.";
        // The extension check is case-sensitive: .CSV is refused like any other unknown extension.
        QTest::newRow("upper-case extension") << "table.CSV" << csv << ""
                                              << "Invalid File Type"
                                              << "Invalid file type: .CSV.";
        // The message for a missing directory ends with the system's reason after a blank line.
        QTest::newRow("missing directory")
            << "gone/table.csv" << csv << ""
            << "Error Saving Data"
            << "Could not save data to {dir}/gone/table.csv, file may be open in another program, or you may not "
               "have permission to create/overwrite the selected file.\n\n"
               "Could not write {dir}/gone/table.csv: No such file or directory";
    }
    void aSaveThatDoesNotFitKeepsTheOldFile()
    {
        const QString dir = scratchDir(QStringLiteral("save-full"));
        const QString path = dir + QStringLiteral("/table.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("yesterday's table\n");
        old.close();
        Tab tab;
        QSignalSpy errors(&tab.presenter, &DataLoggerPresenter::error_signal);
        tab.presenter.setLogData(true);
        tab.presenter.logData(sample(1.0));
        tab.dialogs->saveAnswer = {path, QStringLiteral("CSV (Comma delimited) (*.csv)")};
        {
            // Room for less than the header: the save fails only as the file is finished.
            const FileSizeLimit fullDisk(40);
            tab.view.logger_control->save_action->trigger();
        }
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(1).toString(),
                 QStringLiteral("Could not save data to %1, file may be open in another program, or you may not "
                                "have permission to create/overwrite the selected file.\n\n"
                                "Could not write %1: File too large")
                     .arg(path));
        QCOMPARE(contents(path), QByteArray("yesterday's table\n"));
        // Hidden files are listed too: a failed save must leave no extra file of any kind in the
        // directory.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("table.csv")});
    }

    void savingTheTable()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // The directory name comes from the hash of the typed path so each data row saves into a
        // directory of its own.
        const QString dir = scratchDir(QStringLiteral("save-") + QString::number(qHash(typed)));
        Tab tab;
        QSignalSpy errors(&tab.presenter, &DataLoggerPresenter::error_signal);
        QSignalSpy messages(&tab.presenter, &DataLoggerPresenter::message_signal);
        tab.presenter.setLogData(true);
        tab.presenter.logData(sample(1.0));
        // A default-constructed sample has every channel empty or zero, so its row is dashes only
        // after the timestamp.
        AllSmuData off;
        off.timestamp = QStringLiteral("24-05-17 14:03:23");
        tab.now += 1.0;
        tab.presenter.logData(off);
        tab.dialogs->saveAnswer = {dir + QLatin1Char('/') + typed, filter};
        // Read before saving: the dialog must open where the previous save was aimed.
        const QString startedIn = tab.presenter.previousDirectory();
        tab.view.logger_control->save_action->trigger();

        // The scripted dialogs record a save request as the title, the starting directory and the
        // filters in brackets, joined with ";;".
        QCOMPARE(tab.dialogs->asked,
                 QStringList{QStringLiteral("save: Save Plot Data in %1 [CSV (Comma delimited) (*.csv);;Text (Tab "
                                            "delimited) (*.txt)]")
                                 .arg(startedIn)});
        message.replace(QStringLiteral("{dir}"), dir);
        if (title.isEmpty()) {
            QCOMPARE(errors.count(), 0);
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.at(0).at(0).toString(), message);
            QByteArray expected = csvHeader + "24-05-17 14:03:22,1.0,1e-05,2.0,0.25,0.5,-0.5\n"
                                              "24-05-17 14:03:23,-,-,-,-,-,-\n";
            if (written.endsWith(QLatin1String(".txt"))) {
                expected.replace(',', '\t');
            }
            QCOMPARE(contents(dir + QLatin1Char('/') + written), expected);
        } else {
            QCOMPARE(messages.count(), 0);
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors.at(0).at(0).toString(), title);
            QCOMPARE(errors.at(0).at(1).toString(), message);
            QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList());
        }
        // The next save opens where this one was aimed.
        QCOMPARE(tab.presenter.previousDirectory(), QFileInfo(dir + QLatin1Char('/') + typed).absolutePath());

        // Cancelling writes nothing and says nothing.
        tab.dialogs->saveAnswer = {};
        tab.view.logger_control->save_action->trigger();
        // Still one signal in all, the one from the first save: a cancelled dialog emits neither
        // an error nor a message.
        QCOMPARE(errors.count() + messages.count(), 1);
    }

    void settingsRoundTrip()
    {
        const QString dir = scratchDir(QStringLiteral("settings"));
        QSettings store(m_dir.filePath(QStringLiteral("roundtrip.ini")), QSettings::IniFormat);
        {
            // Nothing stored: the directory field is emptied, the save dialog opens at home.
            Tab tab;
            tab.presenter.readConfig(store);
            QCOMPARE(tab.view.save_control->directory_edit->text(), QString());
            QCOMPARE(tab.presenter.saveDirectory(), QString());
            QCOMPARE(tab.presenter.previousDirectory(), QDir::homePath());
            QCOMPARE(tab.presenter.fileType(), QStringLiteral("csv"));

            tab.view.save_control->directory_edit->setText(dir);
            tab.view.save_control->file_name_edit->setText(QStringLiteral("night run"));
            tab.view.save_control->file_type_combo->setCurrentIndex(1);
            // A save aimed into dir moves the previous directory there, so the round trip can
            // check it is stored and restored too.
            tab.dialogs->saveAnswer = {dir + QStringLiteral("/t.csv"), QString()};
            tab.view.logger_control->save_action->trigger();
            tab.presenter.writeConfig(store);
        }
        store.sync();
        // The presenter keeps its settings in a group named after its class path; the type is
        // stored as the combo index, the directory as text.
        store.beginGroup(QStringLiteral("presenters.DataLoggerPresenter"));
        QCOMPARE(store.value(QStringLiteral("file_type")).toInt(), 1);
        QCOMPARE(store.value(QStringLiteral("save_directory")).toString(), dir);
        store.endGroup();

        Tab tab;
        tab.presenter.readConfig(store);
        QCOMPARE(tab.view.save_control->directory_edit->text(), dir);
        QCOMPARE(tab.presenter.saveDirectory(), dir);
        QCOMPARE(tab.presenter.fileName(), QStringLiteral("night run"));
        QCOMPARE(tab.view.save_control->file_type_combo->currentIndex(), 1);
        QCOMPARE(tab.presenter.fileType(), QStringLiteral("txt"));
        QCOMPARE(tab.presenter.previousDirectory(), dir);
        // Logging and streaming always start off, the interval at 1 s, the duration at 0.
        QVERIFY(!tab.presenter.isLogging());
        QVERIFY(!tab.presenter.isStreaming());
        QCOMPARE(tab.presenter.timeInterval(), 1.0);
        QCOMPARE(tab.presenter.loggingDuration(), 0.0);

        // A stored type out of range falls back to CSV.
        store.setValue(QStringLiteral("presenters.DataLoggerPresenter/file_type"), 7);
        tab.presenter.readConfig(store);
        QCOMPARE(tab.view.save_control->file_type_combo->currentIndex(), 0);
    }

    void ivHandOverSwitchesLoggingOff()
    {
        Tab tab;
        StatusBarView statusBar;
        connect(&tab.presenter, &DataLoggerPresenter::logging_signal, &statusBar, &StatusBarView::setLoggingStatus);
        QSignalSpy logging(&tab.presenter, &DataLoggerPresenter::logging_signal);
        tab.setDuration(30);
        tab.presenter.setMeasurementRunning(true);
        tab.logToggle()->click();
        QCOMPARE(statusBar.logging_label->text(), QStringLiteral("Logging: Enabled"));
        QVERIFY(tab.presenter.isCounting());

        // What the main window does when a sweep starts.
        tab.presenter.setLogData(false);
        tab.presenter.setEnabled(false);
        QVERIFY(!tab.logToggle()->isChecked());
        QVERIFY(!tab.presenter.isLogging());
        QVERIFY(!tab.presenter.isCounting());
        QCOMPARE(tab.countdown(), QString());
        QCOMPARE(statusBar.logging_label->text(), QStringLiteral("Logging: Disabled"));
        // Two emissions: on when clicked, off once here; setting the toggle from code did not make
        // it report again.
        QCOMPARE(logging.count(), 2);  // on, then off once: the toggle did not call back
        QVERIFY(!tab.view.isEnabled());
        // While disabled, samples are dropped even though the clock would allow a row.
        tab.presenter.logData(sample(1.0));
        QCOMPARE(tab.presenter.table_model->rowCount(), 0);

        tab.presenter.setEnabled(true);
        QVERIFY(tab.view.isEnabled());
        // Enabling again does not switch logging back on.
        QVERIFY(!tab.presenter.isLogging());
    }

    void timeFieldsAreNarrowed()
    {
        Tab tab;
        LoggerControlView* control = tab.view.logger_control;
        // The interval seconds field has a 1 s floor and one decimal; the duration seconds field
        // is whole seconds up to 59.
        QCOMPARE(control->interval_spinbox->second_spinbox->minimum(), 1.0);
        QCOMPARE(control->interval_spinbox->second_spinbox->value(), 1.0);
        QCOMPARE(control->interval_spinbox->second_spinbox->decimals(), 1);
        QCOMPARE(control->stop_spinbox->second_spinbox->decimals(), 0);
        QCOMPARE(control->stop_spinbox->second_spinbox->maximum(), 59.0);
        QCOMPARE(control->stop_spinbox->second_spinbox->value(), 0.0);
        // With no decimals, 2.6 is rounded by the spin box to 3 before the presenter sees it.
        control->stop_spinbox->second_spinbox->setValue(2.6);
        QCOMPARE(tab.presenter.loggingDuration(), 3.0);
        // Below the field's minimum, so the value is clamped and the interval stays at 1 s.
        control->interval_spinbox->second_spinbox->setValue(0.2);
        QCOMPARE(tab.presenter.timeInterval(), 1.0);
        control->interval_spinbox->hour_spinbox->setValue(2);
        // Hours are added to the seconds already set: 2 h, 0 min and the 1.0 s from before.
        QCOMPARE(tab.presenter.timeInterval(), LongTime(2, 0, 1.0));
        QCOMPARE(control->interval_spinbox->toolTip(), QStringLiteral("Set the time interval for logging data."));
        QCOMPARE(control->stop_spinbox->second_spinbox->statusTip(),
                 QStringLiteral("Set how long to log data for. Set to 0 to log indefinitely."));
    }

    void fileTypeTextGivesTheExtension()
    {
        Tab tab;
        // The extension is taken from the brackets at the end of the text, whatever the
        // description before them says.
        tab.presenter.setFileType(QStringLiteral("Text (Tab delimited) (.txt)"));
        QCOMPARE(tab.presenter.fileType(), QStringLiteral("txt"));
        tab.presenter.setFileType(QStringLiteral("CSV (Comma delimited) (.csv)"));
        QCOMPARE(tab.presenter.fileType(), QStringLiteral("csv"));
    }

    void directoryButtonAsksForAFolder()
    {
        Tab tab;
        const QString dir = scratchDir(QStringLiteral("chosen"));
        tab.view.save_control->directory_edit->clear();
        // An empty answer stands for a cancelled dialog, so the save directory stays empty.
        tab.dialogs->directoryAnswer = QString();
        tab.view.save_control->directory_edit->open->trigger();
        // With no directory set, the folder dialog opens at the home directory.
        QCOMPARE(tab.dialogs->asked.last(), QStringLiteral("directory: Select Directory in %1").arg(QDir::homePath()));
        QCOMPARE(tab.presenter.saveDirectory(), QString());
        tab.dialogs->directoryAnswer = dir;
        tab.view.save_control->directory_edit->open->trigger();
        QCOMPARE(tab.presenter.saveDirectory(), dir);
        tab.view.save_control->directory_edit->open->trigger();
        // Once a folder was chosen, the next dialog opens there.
        QCOMPARE(tab.dialogs->asked.last(), QStringLiteral("directory: Select Directory in %1").arg(dir));
    }

    void contextMenuOffersCopyAndDelete()
    {
        Tab tab;
        // The test owns the returned menu and deletes it at the end of scope.
        std::unique_ptr<QMenu> menu(tab.view.makeContextMenu());
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QStringLiteral("Copy Data"));
        QCOMPARE(actions[0]->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(actions[1]->text(), QStringLiteral("Delete Row(s)"));
        QCOMPARE(actions[1]->shortcut(), QKeySequence(QKeySequence::Delete));
        // Both actions must carry an icon.
        QVERIFY(!actions[0]->icon().isNull() && !actions[1]->icon().isNull());
        QSignalSpy copies(&tab.view, &DataLoggerView::copy_data_signal);
        QSignalSpy deletes(&tab.view, &DataLoggerView::delete_data_signal);
        actions[0]->trigger();
        actions[1]->trigger();
        QCOMPARE(copies.count(), 1);
        QCOMPARE(deletes.count(), 1);
        // The table asks for its menu through a signal instead of Qt's default menu handling.
        QCOMPARE(tab.view.table->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void everyControlHasANameAndTakesTheKeyboard()
    {
        Tab tab;
        tab.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab.view));
        QStringList unnamed;
        QStringList names;
        // In the order Tab visits them.
        QWidget* widget = &tab.view;
        // Walks the focus chain from the view back round to itself, so names are collected in the
        // order Tab visits the widgets.
        while ((widget = widget->nextInFocusChain()) != &tab.view) {
            // Skips widgets Tab cannot land on: hidden ones, ones without tab focus, ones that
            // pass focus to a proxy, and direct children of a scroll area such as its viewport.
            if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() ||
                qobject_cast<QAbstractScrollArea*>(widget->parentWidget())) {
                continue;
            }
            // A combo box on Linux reports its current entry as its name and is labelled by
            // relation; the name it carries is still the one given to it.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            // The accessible name set on the widget wins; only without it is the accessibility
            // interface's name used.
            const QString name = !widget->accessibleName().isEmpty() ? widget->accessibleName()
                                 : accessible                        ? accessible->text(QAccessible::Name)
                                                                     : QString();
            if (name.isEmpty()) {
                // An unnamed widget is reported by class and object name so the failure message
                // shows which one it was.
                unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                               widget->objectName();
            }
            names << name;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        QCOMPARE(names,
                 QStringList({"Log Data", "Time Interval hours", "Time Interval minutes", "Time Interval seconds",
                              "Logging Duration hours", "Logging Duration minutes", "Logging Duration seconds",
                              "Save Logged Data", "Clear Logged Data", "Save to File", "Save Directory",
                              "Select Directory", "File Name", "File Type", "Logged Data"}));
    }

    void rowNumbersKeepTheirWidthAndRowsTheirHeight()
    {
        Tab tab;
        tab.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab.view));
        QHeaderView* numbers = tab.view.table->verticalHeader();
        // Row numbers use fixed-height sections while the first data column stretches to fill the
        // width.
        QCOMPARE(numbers->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(tab.view.table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        tab.presenter.setLogData(true);
        tab.presenter.setTimeInterval(LongTime());
        // Nine rows number 1 to 9, all one digit; the tenth row brings the first two-digit number.
        for (int n = 0; n < 9; ++n) {
            tab.presenter.logData(sample(n));
        }
        QCoreApplication::processEvents();
        const int oneDigit = numbers->width();
        tab.presenter.logData(sample(10));
        QCoreApplication::processEvents();
        // The header's width may only update once queued events run, so this check retries until
        // it holds or times out.
        QTRY_VERIFY(numbers->width() > oneDigit);
        QVERIFY(numbers->width() >= numbers->fontMetrics().horizontalAdvance(QStringLiteral("10")));
        // Widening the header for two digits must not change the height of the new row.
        QCOMPARE(tab.view.table->rowHeight(9), tab.view.table->rowHeight(0));
    }
};

// Creates the application the widgets need and runs every private slot as a test.
QTEST_MAIN(TestDataLogger)
#include "test_data_logger.moc"
