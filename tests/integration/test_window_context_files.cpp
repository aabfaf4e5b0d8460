/*
 * Drives the window's presenters and views against a simulated unit and checks the JSON context
 * file that each save or stream writes beside its data file, at the data path plus ".json". Each
 * test connects a fresh session through connectUnit, which starts the simulator, then builds the
 * pool, the session and RunContextFiles in that order and spies on the context messages. cleanup
 * tears these down in reverse order. Values read from the context files are compared with the
 * simulator's command log, so they must match what the unit was actually sent. The tests also
 * check that a failing or disabled context file never stops the data file itself from being
 * written.
 */
#include "KelvraWidgets/DirectoryLineEdit.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/SaveLineEdit.h"
#include "KelvraWidgets/TimeSpinBox.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "models/KelvraSMU.h"
#include "models/PendingCall.h"
#include "models/UnitSession.h"
#include "presenters/DataLoggerPresenter.h"
#include "presenters/DataPlotPresenter.h"
#include "presenters/IVCurvePresenter.h"
#include "presenters/RunContextFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/SimProcess.h"
#include "support/TestFiles.h"
#include "util/IsoTime.h"
#include "views/data_logger/DataLoggerView.h"
#include "views/data_logger/LoggerControlView.h"
#include "views/data_logger/LoggerSaveView.h"
#include "views/data_plot/PlotControlView.h"
#include "views/data_plot/PlotTabView.h"
#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using testfiles::fileLines;
using testfiles::jsonFile;

namespace {

// The simulator listens on this address and the session connects to it; the saved-table test
// expects it verbatim as the unit address in the context file.
const QString unitAddress = QStringLiteral("127.0.0.181");

// Milliseconds of an ISO timestamp taken from a context file, or -1 when it does not parse, which
// the start > 0 checks reject.
qint64 ms(const QJsonValue& iso)
{
    return util::parseIsoTimestamp(iso.toString()).value_or(-1);
}

}  // namespace

// The context files the window's tabs write beside their data files, against a simulated
// unit: what they say equals what the unit was told, and they never cost the data.
class TestWindowContextFiles : public QObject {
    Q_OBJECT

private:
    // Holds every data and context file written by the run; initTestCase fails the whole run if it
    // could not be created.
    QTemporaryDir m_dir;
    // Replaced on every connectUnit and destroyed last in cleanup, so the unit stays reachable
    // while the session shuts down.
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<QThreadPool> m_pool;
    // Built on m_pool, so the pool must outlive it.
    std::unique_ptr<models::UnitSession> m_session;
    // Built over the session, so it is destroyed before the session.
    std::unique_ptr<RunContextFiles> m_context;
    // Shared with every view; tests set saveAnswer before each save, because all presenters ask
    // this one object.
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    // Records each message_signal of m_context; tests read the count and the last text.
    std::unique_ptr<QSignalSpy> m_messages;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A session connected as the window connects: the unit opened and every property read.
    bool connectUnit(const QStringList& extra = {})
    {
        // The tests later expect board number 4242 at the end of the unit's serial number,
        // "R4417-4242"; any extra arguments follow the defaults.
        m_sim = std::make_unique<SimProcess>(
            unitAddress,
            QStringList{QStringLiteral("--no-noise"), QStringLiteral("--board-number"), QStringLiteral("4242")} +
                extra);
        // Without a simulator there is nothing to connect to, so the caller's QVERIFY fails before
        // any session exists.
        if (!m_sim->start()) {
            return false;
        }
        m_pool = std::make_unique<QThreadPool>();
        m_session = std::make_unique<models::UnitSession>(*m_pool);
        m_context = std::make_unique<RunContextFiles>(*m_session);
        m_messages = std::make_unique<QSignalSpy>(m_context.get(), &RunContextFiles::message_signal);
        m_dialogs = std::make_shared<ScriptedDialogs>();
        // Connected means connectTo succeeded and the session settled in Idle, not already
        // measuring.
        return m_session->connectTo(unitAddress) && m_session->state() == models::UnitSession::State::Idle;
    }

    // Dereferences the session's unit with no check, so it is valid only after connectUnit
    // returned true.
    models::KelvraSMU& unit() const { return *m_session->smu(); }

    // Channel 1 on at `voltage` through the session, as the front panel switches it on.
    bool switchSmu1On(double voltage)
    {
        models::SmuChannel* channel = &unit().smu1();
        // Starts from the channel's current properties, so only voltage and enabled change and the
        // other settings stay as they are.
        models::SmuChannelSettings settings = channel->getProperties();
        settings.voltage = voltage;
        settings.enabled = true;
        // Performed means the change was applied at once; with no loop running yet, a Queued
        // result counts as failure here.
        const auto applied = m_session->apply(
            {QStringLiteral("smu1.enabled"), [channel, settings] { channel->initialise(settings); }, true});
        // The session may start its loop by itself once a channel is on.
        return applied == models::UnitSession::Applied::Performed &&
               (m_session->state() == models::UnitSession::State::Measuring || m_session->startLoop());
    }

    bool samplesArrive(int count)
    {
        // The spy is created on each call, so it counts only samples that arrive from now on; two
        // calls of samplesArrive(3) need six samples in all.
        QSignalSpy samples(m_session.get(), &models::UnitSession::data_signal);
        // qWaitFor keeps the event loop turning so that data_signal deliveries reach the spy; it
        // gives up after 10 seconds.
        return QTest::qWaitFor([&] { return samples.count() >= count; }, 10000);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup()
    {
        if (m_session) {
            // The session is shut down before anything it uses is destroyed.
            m_session->shutDown();
        }
        // Reverse order of construction: the spy before the context it watches, the context before
        // the session, the session before the pool its work runs on, the simulator last.
        m_messages.reset();
        m_context.reset();
        m_session.reset();
        m_pool.reset();
        m_sim.reset();
    }

    // Streaming: the context is there from the start, and completed at the end with every
    // setting changed meanwhile and when.
    void aLoggerStreamsContextIsWrittenAtTheStartAndCompletedAtTheEnd()
    {
        QVERIFY(connectUnit());
        DataLoggerView view(nullptr, m_dialogs);
        DataLoggerPresenter logger(&view);
        logger.setContextFiles(m_context.get());
        connect(m_session.get(), &models::UnitSession::data_signal, &logger, &DataLoggerPresenter::logData);
        // The logger is told the current state first and then every change, so it does not miss a
        // state the session is already in.
        logger.followSession(m_session->state());
        connect(m_session.get(), &models::UnitSession::state_changed, &logger, &DataLoggerPresenter::followSession);
        logger.setTimeInterval(models::LongTime(0, 0, 0.0));

        const QString data = path(QStringLiteral("stream.csv"));
        // An existing file would be appended to, which adds an "earlier_runs" entry as the next
        // test shows, so the run starts with no file.
        QFile::remove(data);
        view.save_control->directory_edit->setText(m_dir.path());
        view.save_control->file_name_edit->setText(QStringLiteral("stream"));
        // Turning the save toggle on starts streaming; the context file must already exist at that
        // point, with "end" null and "complete" false.
        view.save_control->save_confirm_toggle->click();
        QVERIFY(logger.isStreaming());
        const QJsonObject begun = jsonFile(data + QStringLiteral(".json"));
        QCOMPARE(begun.value("data_file").toString(), QStringLiteral("stream.csv"));
        QVERIFY(begun.value("end").isNull());
        QVERIFY(!begun.value("complete").toBool());
        QCOMPARE(begun.value("unit").toObject().value("serial_number").toString(), QStringLiteral("R4417-4242"));

        view.logger_control->log_toggle->click();
        QVERIFY(switchSmu1On(0.25));
        QVERIFY(samplesArrive(3));
        // A change while streaming, through the running loop.
        models::SmuChannel* channel = &unit().smu1();
        // While the loop is measuring, apply returns Queued; waiting for the logged command proves
        // the loop really sent it to the unit.
        QCOMPARE(m_session->apply({QStringLiteral("smu1.voltage"), [channel] { channel->setVoltage(0.75); }}),
                 models::UnitSession::Applied::Queued);
        QVERIFY(m_sim->waitForCommand(QStringLiteral("smu1 set voltage 0.75")));
        // Three more samples after the change, so the stream keeps running at 0.75 V before it
        // stops.
        QVERIFY(samplesArrive(3));
        // Clicking the toggle again ends the stream and completes its context file.
        view.save_control->save_confirm_toggle->click();
        QVERIFY(!logger.isStreaming());

        const QJsonObject done = jsonFile(data + QStringLiteral(".json"));
        QVERIFY(done.value("complete").toBool());
        QCOMPARE(done.value("program").toObject().value("front_end").toString(), QStringLiteral("Data Logger stream"));
        const qint64 start = ms(done.value("start"));
        const qint64 end = ms(done.value("end"));
        // Both times must parse, since ms gives -1 otherwise, and end may equal start.
        QVERIFY(start > 0 && end >= start);
        // The settings in force as streaming began are those the unit was told then.
        const QJsonObject smu1 = done.value("channels").toObject().value("smu1").toObject();
        // Streaming began before channel 1 was switched on at 0.25 V, so only the type of the
        // recorded voltage is checked.
        QVERIFY(smu1.value("voltage").isDouble());
        bool changed = false;
        // Any "changes" entry that sets smu1.voltage to 0.75 passes, but its time must lie between
        // the run's start and end.
        for (const QJsonValue& value : done.value("changes").toArray()) {
            const QJsonObject change = value.toObject();
            if (change.value("setting").toString() == QLatin1String("smu1.voltage") &&
                change.value("value").toDouble() == 0.75) {
                const qint64 when = ms(change.value("time"));
                QVERIFY(when >= start && when <= end);
                changed = true;
            }
        }
        // On failure this prints the whole context file.
        QVERIFY2(changed, QJsonDocument(done).toJson().constData());
        // The data file keeps the window's own layout.
        const QStringList lines = fileLines(data);
        // Requires a header and at least three rows.
        QVERIFY(lines.size() >= 4);
        QVERIFY(lines.first().startsWith(QLatin1String("Timestamp,SMU 1 Voltage (V)")));
        // No message from RunContextFiles means neither the first write nor the final write
        // failed.
        QVERIFY(m_messages->isEmpty());
    }

    // A stream that appends to a file keeps the context of the rows before.
    void aStreamThatAppendsKeepsTheEarlierContext()
    {
        QVERIFY(connectUnit());
        DataLoggerView view(nullptr, m_dialogs);
        DataLoggerPresenter logger(&view);
        logger.setContextFiles(m_context.get());
        const QString data = path(QStringLiteral("twice.csv"));
        QFile::remove(data);
        view.save_control->directory_edit->setText(m_dir.path());
        view.save_control->file_name_edit->setText(QStringLiteral("twice"));
        // Each pass turns streaming on and then straight off, with no samples; the second run into
        // the same file must keep the first run's context.
        for (int run = 0; run < 2; ++run) {
            view.save_control->save_confirm_toggle->click();
            QVERIFY(logger.isStreaming());
            view.save_control->save_confirm_toggle->click();
        }
        const QJsonObject context = jsonFile(data + QStringLiteral(".json"));
        // There is exactly one earlier run, the first; the second run is the file's own context.
        QCOMPARE(context.value("earlier_runs").toArray().size(), 1);
        QVERIFY(context.value("earlier_runs").toArray().at(0).toObject().value("complete").toBool());
    }

    // The same saves run once with context files on and once with them off.
    void savedTablesGetTheirContextButNotWhenSwitchedOff_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("context files on") << true;
        QTest::newRow("context files off") << false;
    }
    void savedTablesGetTheirContextButNotWhenSwitchedOff()
    {
        QFETCH(bool, enabled);
        QVERIFY(connectUnit());
        m_context->setEnabled(enabled);
        PlotTabView plotView(nullptr, m_dialogs);
        DataPlotPresenter plot(&plotView);
        plot.setContextFiles(m_context.get());
        DataLoggerView loggerView(nullptr, m_dialogs);
        DataLoggerPresenter logger(&loggerView);
        logger.setContextFiles(m_context.get());
        logger.setTimeInterval(models::LongTime(0, 0, 0.0));
        connect(m_session.get(), &models::UnitSession::data_signal, &plot, &DataPlotPresenter::receiveData);
        connect(m_session.get(), &models::UnitSession::data_signal, &logger, &DataLoggerPresenter::logData);
        logger.setLogData(true);
        QVERIFY(switchSmu1On(0.5));
        QVERIFY(samplesArrive(4));

        // Each row uses its own file names, so the "off" row cannot find sidecars left by the "on"
        // row.
        const QString plotFile = path(QStringLiteral("plot-%1.csv").arg(enabled));
        const QString tableFile = path(QStringLiteral("table-%1.txt").arg(enabled));
        m_dialogs->saveAnswer = {plotFile, QStringLiteral("CSV (Comma delimited) (*.csv)")};
        plot.saveData();
        m_dialogs->saveAnswer = {tableFile, QStringLiteral("Text (Tab delimited) (*.txt)")};
        logger.saveData();
        QVERIFY(QFileInfo::exists(plotFile) && QFileInfo::exists(tableFile));
        // Data files are written in both rows; sidecars appear only when context files are
        // enabled.
        QCOMPARE(QFileInfo::exists(plotFile + QStringLiteral(".json")), enabled);
        QCOMPARE(QFileInfo::exists(tableFile + QStringLiteral(".json")), enabled);
        if (!enabled) {
            return;
        }
        for (const QString& file : {plotFile, tableFile}) {
            const QJsonObject context = jsonFile(file + QStringLiteral(".json"));
            QCOMPARE(context.value("unit").toObject().value("address").toString(), unitAddress);
            const QJsonObject smu1 = context.value("channels").toObject().value("smu1").toObject();
            QVERIFY(smu1.value("enabled").toBool());
            QCOMPARE(smu1.value("voltage").toDouble(), 0.5);
            // The 0.5 in the context file is checked against the command the simulator logged, not
            // only against what was requested.
            QVERIFY(m_sim->commandLog().contains(QStringLiteral("smu1 set voltage 0.5")));
            QVERIFY(ms(context.value("start")) <= ms(context.value("end")));
            // "settings_at" is no earlier than "end", so the channel settings are those read at
            // save time, after the data ended.
            QVERIFY(ms(context.value("settings_at")) >= ms(context.value("end")));
        }
    }

    // A context file that cannot be written is said in the status bar; the data are saved.
    void aContextFileThatCannotBeWrittenIsReportedAndTheDataKept()
    {
        QVERIFY(connectUnit());
        PlotTabView plotView(nullptr, m_dialogs);
        DataPlotPresenter plot(&plotView);
        plot.setContextFiles(m_context.get());
        QSignalSpy plotMessages(&plot, &DataPlotPresenter::message_signal);
        connect(m_session.get(), &models::UnitSession::data_signal, &plot, &DataPlotPresenter::receiveData);
        QVERIFY(switchSmu1On(0.5));
        QVERIFY(samplesArrive(2));
        const QString data = path(QStringLiteral("blocked.csv"));
        // A directory at the sidecar's path makes the context file impossible to write, while the
        // data path itself stays writable.
        QVERIFY(QDir().mkpath(data + QStringLiteral(".json")));
        m_dialogs->saveAnswer = {data, QStringLiteral("CSV (Comma delimited) (*.csv)")};
        plot.saveData();
        QVERIFY(fileLines(data).size() >= 3);
        // The plot still reports its data as saved.
        QCOMPARE(plotMessages.last().at(0).toString(), QStringLiteral("Data saved to %1").arg(data));
        // Exactly one message comes from the context files and it carries the failure text;
        // QVERIFY2 prints that text on a mismatch.
        QCOMPARE(m_messages->count(), 1);
        QVERIFY2(m_messages->last().at(0).toString().contains(QLatin1String("its context file could not be written")),
                 qPrintable(m_messages->last().at(0).toString()));
    }

    // IV curves: the whole plan and each curve's label and secondary voltage; and loading
    // the curves back never minds the context file beside them.
    void ivSavesCarryThePlanAndLoadIgnoresTheirContext_data()
    {
        // Sets what stands beside the saved curves when they are loaded back: an empty value keeps
        // the context file the save wrote, "remove" deletes it, and anything else overwrites it
        // with those bytes, here JSON cut off partway through a string.
        QTest::addColumn<QByteArray>("beside");
        QTest::newRow("their own context file") << QByteArray();
        QTest::newRow("a broken context file") << QByteArray("{\"format\": \"Kelvra Quil");
        QTest::newRow("no context file") << QByteArray("remove");
    }
    void ivSavesCarryThePlanAndLoadIgnoresTheirContext()
    {
        QFETCH(QByteArray, beside);
        QVERIFY(connectUnit());
        IVCurveView view(nullptr, m_dialogs);
        IVCurvePresenter presenter(&view, *m_session);
        presenter.setContextFiles(m_context.get());
        IVCurveSettingView* settings = view.iv_curve_control->setting_view;
        // Index 2 in each combo box: the checks below expect "set range 2" and "set osr 3", so
        // index 2 of the OSR box means OSR 3.
        settings->current_range_box->setCurrentIndex(2);
        settings->osr_box->setCurrentIndex(2);
        // 0 to 0.5 V in 0.25 V steps gives 0, 0.25 and 0.5 V on each curve, with hysteresis
        // enabled.
        settings->start_v_spinbox->setValue(0.0);
        settings->end_v_spinbox->setValue(0.5);
        settings->step_v_spinbox->setValue(0.25);
        settings->settle_time_spinbox->setValue(0.01);
        settings->hysteresis_yes->setChecked(true);
        // The secondary voltage runs from 0 to 0.5 V in one 0.5 V step, which gives two secondary
        // voltages, 0 and 0.5, and so two curves.
        settings->step_secondary_box->setChecked(true);
        settings->secondary_start_spinbox->setValue(0.0);
        settings->secondary_end_spinbox->setValue(0.5);
        settings->secondary_step_spinbox->setValue(0.5);
        settings->label_line_edit->setText(QStringLiteral("Cell"));
        QSignalSpy finished(&presenter, &IVCurvePresenter::finished_signal);
        QTest::mouseClick(view.iv_curve_control->button_view->start_button, Qt::LeftButton);
        // finished may have fired before wait is called, so the count is checked first; the sweep
        // gets up to 20 seconds.
        QVERIFY(finished.count() == 1 || finished.wait(20000));
        QCOMPARE(presenter.plotItems().size(), 2);

        const QString data = path(QStringLiteral("curves.csv"));
        m_dialogs->saveAnswer = {data, QStringLiteral("CSV (Comma delimited) (*.csv)")};
        QStringList labels;
        for (const IVCurveData& curve : presenter.plotItems()) {
            labels << curve.plot_label;
        }
        // Saves every curve, by label, into the one CSV given by the scripted dialog.
        presenter.saveIVCurves(labels);
        const QJsonObject context = jsonFile(data + QStringLiteral(".json"));
        const QStringList log = m_sim->commandLog();
        const QJsonObject sweep = context.value("sweeps").toArray().at(0).toObject();
        QCOMPARE(sweep.value("end_voltage").toDouble(), 0.5);
        QCOMPARE(sweep.value("step_voltage").toDouble(), 0.25);
        QCOMPARE(sweep.value("settle_time").toDouble(), 0.01);
        QVERIFY(sweep.value("hysteresis").toBool());
        QCOMPARE(sweep.value("current_range").toInt(), 2);
        QCOMPARE(sweep.value("osr").toInt(), 3);
        const QJsonObject smu1 = sweep.value("channels").toObject().value("smu1").toObject();
        QVERIFY(log.contains(QStringLiteral("smu1 set range 2")));
        QCOMPARE(smu1.value("current_range").toInt(), 2);
        // Range 2 is recorded with a full-scale current of 0.02.
        QCOMPARE(smu1.value("full_scale_current").toDouble(), 0.02);
        QVERIFY(log.contains(QStringLiteral("smu1 set osr 3")));
        QCOMPARE(smu1.value("osr").toInt(), 3);
        QVERIFY(smu1.value("enabled").toBool());
        QCOMPARE(sweep.value("unit").toObject().value("serial_number").toString(), QStringLiteral("R4417-4242"));
        const QJsonArray curves = context.value("curves").toArray();
        QCOMPARE(curves.size(), 2);
        QCOMPARE(curves.at(0).toObject().value("label").toString(), labels.at(0));
        // The second curve was taken with channel 2 at 0.5 V, as the log confirms; its data sit in
        // columns 2 and 3 of the file.
        QCOMPARE(curves.at(1).toObject().value("secondary_voltage").toDouble(), 0.5);
        QVERIFY(log.contains(QStringLiteral("smu2 set voltage 0.5")));
        QCOMPARE(curves.at(1).toObject().value("columns").toArray(), (QJsonArray{2, 3}));

        const QString sidecar = data + QStringLiteral(".json");
        // Changes the sidecar as the data row says, after the save wrote it.
        if (beside == "remove") {
            QVERIFY(QFile::remove(sidecar));
        } else if (!beside.isEmpty()) {
            QFile file(sidecar);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(beside);
        }
        QSignalSpy loaded(&presenter, &IVCurvePresenter::message_signal);
        // Loading finishes in the background; its two curves join the two already plotted, making
        // four whatever stands beside the file.
        QVERIFY(presenter.loadIVCurvesFrom(data));
        QVERIFY(QTest::qWaitFor([&] { return !presenter.isLoading(); }, 10000));
        QCOMPARE(presenter.plotItems().size(), 4);
        QCOMPARE(presenter.plotItems().last().iv_data, presenter.plotItems().value(2).iv_data);
    }
};

QTEST_MAIN(TestWindowContextFiles)
#include "test_window_context_files.moc"
