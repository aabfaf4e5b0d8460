/*
 * Drives the IV curve tab end to end through its real presenter and view, with a simulated SMU
 * process answering the unit's commands. The checks compare the simulator's command log, the
 * presenter's signals and the widgets' state. init builds a fresh temporary folder, settings file,
 * thread pool, session, scripted dialogs, view and presenter for every case, and cleanup stops any
 * measurement, waits for the pool and destroys them again. Helpers fill the setting view and press
 * buttons as a user would, so each sweep takes the same path as a real click. startUnit opens the
 * session on the simulator and empties its log, so each case sees only the commands it caused.
 * File and text prompts are answered by the shared ScriptedDialogs object, which also records what
 * it was offered.
 */
#include "KelvraPlotWidgets/CustomisableLegend.h"
#include "KelvraPlotWidgets/LegendKeyItem.h"
#include "KelvraPlotWidgets/RichLegendItem.h"
#include "KelvraPlotWidgets/SingleYPlot.h"
#include "KelvraWidgets/FamilyPalette.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/TimeSpinBox.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "models/KelvraSMU.h"
#include "models/UnitSession.h"
#include "presenters/IVCurvePresenter.h"
#include "support/ScriptedDialogs.h"
#include "support/SimProcess.h"
#include "support/TestFiles.h"
#include "views/iv_curve/IVCurveButtonView.h"
#include "views/iv_curve/IVCurveControlView.h"
#include "views/iv_curve/IVCurvePlotView.h"
#include "views/iv_curve/IVCurveSelectionView.h"
#include "views/iv_curve/IVCurveSettingView.h"
#include "views/iv_curve/IVCurveUtilityView.h"
#include "views/iv_curve/IVCurveView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <sys/stat.h>

using testfiles::fileLines;

namespace {

// One address serves both the simulator and the SMU model, so the session always opens the very
// unit the case started.
const QString unitAddress = QStringLiteral("127.0.0.144");
// Filter text the scripted save dialog returns. The extension-rule cases show that a name without
// an extension takes .csv under this filter, while a .txt name keeps its extension and is written
// tab-delimited.
const QString csvFilter = QStringLiteral("CSV (Comma delimited) (*.csv)");
// Every finished, cancelled or failed single sweep ends with these three commands: SMU 1 switched
// off, then both channels set back to 0 V. Cases wait for the last one before comparing the log,
// so the check never runs ahead of the switch-off.
const QStringList closing{"smu1 set enabled False", "smu1 set voltage 0.0", "smu2 set voltage 0.0"};

// Keeps only the arguments of SMU 1's set-voltage commands, in log order. For example, "smu1 set
// voltage 0.1" gives "0.1", while measures, range and osr commands and every smu2 command are
// dropped. This lets a case check the voltage sequence alone.
QStringList setVoltages(const QStringList& log)
{
    QStringList voltages;
    const QString prefix = QStringLiteral("smu1 set voltage ");
    for (const QString& command : log) {
        if (command.startsWith(prefix)) {
            voltages << command.mid(prefix.size());
        }
    }
    return voltages;
}

}  // namespace

// Each private slot is one Qt Test case. The framework calls init before each case and cleanup
// after it, so every case starts with no curves and no open unit unless it calls startUnit.
class TestIVCurvePresenter : public QObject {
    Q_OBJECT

private:
    // Holds the settings file and every file a case saves or loads, and is deleted with it in
    // cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_settings;
    // A pool owned by the case, so cleanup can wait for exactly the work this case's session
    // queued.
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<models::UnitSession> m_session;
    std::unique_ptr<IVCurveView> m_view;
    std::unique_ptr<IVCurvePresenter> m_presenter;
    // Replaced on each startUnit and released in cleanup only after the presenter, view and
    // session are gone.
    std::unique_ptr<SimProcess> m_sim;
    std::shared_ptr<models::KelvraSMU> m_smu;

    // What the injected dialogs answer, and what they were asked.
    std::shared_ptr<ScriptedDialogs> m_dialogs;

    // Shortcuts to the two parts of the control panel the cases drive most: the sweep settings and
    // the start and stop buttons.
    IVCurveSettingView* settingView() const { return m_view->iv_curve_control->setting_view; }
    IVCurveButtonView* buttonView() const { return m_view->iv_curve_control->button_view; }

    // Starts the simulator with --no-noise, under which the cases expect exact currents, plus any
    // extra options such as a drop count or a load. Returns false only when the process does not
    // start. The session is opened before the log is cleared, so the opening's own commands never
    // appear in a case's log.
    bool startUnit(const QStringList& extra = {})
    {
        m_sim = std::make_unique<SimProcess>(unitAddress, QStringList{QStringLiteral("--no-noise")} + extra);
        if (!m_sim->start()) {
            return false;
        }
        m_smu = std::make_shared<models::KelvraSMU>(unitAddress);
        m_session->open(m_smu);
        m_sim->clearCommandLog();
        return true;
    }

    // Sets the fields the way a user would. The current range index and the OSR index are both
    // always 2, which the first case sees sent as "set range 2" and "set osr 3". Points run from
    // start to end inclusive: 0 to 1 by 0.1 gives 11 points. Settle is in seconds per point, so a
    // 5 s settle over 11 points is the 55 s estimate.
    void setSweep(double start, double end, double step, double settle = 0.0, bool hysteresis = false)
    {
        settingView()->current_range_box->setCurrentIndex(2);
        settingView()->osr_box->setCurrentIndex(2);
        settingView()->start_v_spinbox->setValue(start);
        settingView()->end_v_spinbox->setValue(end);
        settingView()->step_v_spinbox->setValue(step);
        settingView()->settle_time_spinbox->setValue(settle);
        (hysteresis ? settingView()->hysteresis_yes : settingView()->hysteresis_no)->setChecked(true);
    }

    // A family of three curves over SMU 2's 0, 0.5 and 1 V.
    void setFamily(bool record_secondary)
    {
        // Checking the step box is what makes the secondary range fields visible; the family case
        // checks their visibility before and after this call. With record_secondary set, each
        // point also keeps SMU 2's voltage and current, which the save then writes as extra
        // columns.
        settingView()->step_secondary_box->setChecked(true);
        settingView()->secondary_start_spinbox->setValue(0.0);
        settingView()->secondary_end_spinbox->setValue(1.0);
        settingView()->secondary_step_spinbox->setValue(0.5);
        settingView()->record_secondary_box->setChecked(record_secondary);
    }

    // Start as the user does: the session hands the sweep the unit.
    void clickStart() { QTest::mouseClick(buttonView()->start_button, Qt::LeftButton); }

    // Runs one whole sweep and returns whether finished_signal came within 20 s. The count is
    // checked before waiting because a refused start emits finished inside the click itself, and a
    // plain wait would then time out. The label always replaces the field's text, so passing none
    // clears an earlier label.
    bool sweep(double start, double end, double step, const QString& label = {})
    {
        setSweep(start, end, step);
        settingView()->label_line_edit->setText(label);
        QSignalSpy finished(m_presenter.get(), &IVCurvePresenter::finished_signal);
        clickStart();
        return finished.count() == 1 || finished.wait(20000);
    }

    // Sets the selection of every row, selecting exactly those whose text is listed and
    // deselecting the rest, then presses accept. A null dialog fails the case here.
    void selectAndAccept(IVCurveSelectionView* dialog, const QStringList& labels)
    {
        QVERIFY(dialog != nullptr);
        for (int row = 0; row < dialog->list_widget->count(); ++row) {
            dialog->list_widget->item(row)->setSelected(labels.contains(dialog->list_widget->item(row)->text()));
        }
        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
    }

    // Labels in the order plotItems iterates them; the expected lists in the cases follow the
    // curve numbers.
    QStringList labels() const
    {
        QStringList result;
        for (const IVCurveData& curve : m_presenter->plotItems()) {
            result << curve.plot_label;
        }
        return result;
    }

    // Joins each legend entry's plot-item name to its shown label as "name = label". After a
    // rename the two differ, so a case can check both.
    QStringList legendTexts() const
    {
        QStringList texts;
        const CustomisableLegend* legend = m_view->iv_curve_plot->legend;
        for (int i = 0; i < legend->entryCount(); ++i) {
            texts << legend->entry(i)->curve()->name() + QStringLiteral(" = ") + legend->entry(i)->label();
        }
        return texts;
    }

private slots:
    // Each case gets its own settings file inside its temporary folder, so stored settings never
    // carry over between cases.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        m_pool = std::make_unique<QThreadPool>();
        m_session = std::make_unique<models::UnitSession>(*m_pool);
        m_dialogs = std::make_shared<ScriptedDialogs>();
        // The view receives the scripted dialogs, so every file prompt and text prompt it opens is
        // answered from m_dialogs.
        m_view = std::make_unique<IVCurveView>(nullptr, m_dialogs);
        m_presenter = std::make_unique<IVCurvePresenter>(m_view.get(), *m_session);
        // Shown so that isVisible checks, such as the progress bar's, can come out true at all.
        m_view->show();
    }

    void cleanup()
    {
        // Stopping first and then waiting for the pool ends any sweep or load still running before
        // anything it uses is destroyed. processEvents then lets pending events run while their
        // receivers still exist.
        if (m_presenter) {
            m_presenter->stopMeasurement();
        }
        m_pool->waitForDone();
        QCoreApplication::processEvents();
        // The presenter was built on the view and the session, and the session on the pool, so
        // they are destroyed in that order. The simulator stops only after the model that talks to
        // it is released.
        m_presenter.reset();
        m_view.reset();
        m_session.reset();
        m_pool.reset();
        m_smu.reset();
        m_sim.reset();
        m_settings.reset();
        m_dir.reset();
    }

    // A three-point sweep, 0 to 0.2 V by 0.1, must send exactly five set-up commands, then a
    // set-voltage and a measure per point, then the closing.
    void sweepFromTheTabSendsExactlyTheseCommands()
    {
        QVERIFY(startUnit());
        QSignalSpy messages(m_presenter.get(), &IVCurvePresenter::message_signal);
        QSignalSpy started(m_presenter.get(), &IVCurvePresenter::started_signal);
        // A Cancel clicked while nothing runs does not reach the next sweep.
        QTest::mouseClick(buttonView()->stop_button, Qt::LeftButton);
        // Runs only after the stray Cancel, so a stop that set a flag with no sweep running would
        // show here as a cut-short sweep.
        QVERIFY(sweep(0.0, 0.2, 0.1));

        QCOMPARE(started.count(), 1);
        QVERIFY(m_sim->waitForCommand(closing.constLast()));
        // The set-up ends by setting 0 V and enabling the output. The first point then sets 0.0
        // again before its measure, which is why 0.0 appears twice before the first measure.
        QCOMPARE(m_sim->commandLog(),
                 (QStringList{"smu1 set range 2", "smu1 set limiti 0.0225", "smu1 set osr 3", "smu1 set voltage 0.0",
                              "smu1 set enabled True", "smu1 set voltage 0.0", "smu1 measure", "smu1 set voltage 0.1",
                              "smu1 measure", "smu1 set voltage 0.2", "smu1 measure"} +
                  closing));
        QCOMPARE(labels(), QStringList{"Measurement 1"});
        const IVCurveData curve = m_presenter->plotItems().value(1);
        QCOMPARE(curve.iv_data.size(), qsizetype{3});
        // With noise off, each current is the voltage over 1000: 0.2 V reads 0.0002 A. The same
        // value is the "0.2,0.0002" row saved in the later cancel case.
        QVERIFY(qAbs(curve.iv_data.current.last() - 0.2 / 1000) < 1e-9);
        // The plot item must hold as many points as the data, which shows each point was plotted
        // as it came.
        QCOMPARE(static_cast<QCPCurve*>(curve.plot_data_item)->dataCount(), 3);

        // Progress: every point counted, and the end said.
        QStringList texts;
        for (const QList<QVariant>& message : messages) {
            // The time left depends on the machine's speed; the counts do not.
            texts << message.constFirst().toString().section(QLatin1Char(','), 0, 0);
        }
        // Three points give four progress messages, one before the first point and one after each,
        // and then the closing message; n points give n + 1 progress lines.
        QCOMPARE(texts, (QStringList{"IV sweep: 0 of 3 points", "IV sweep: 1 of 3 points", "IV sweep: 2 of 3 points",
                                     "IV sweep: 3 of 3 points", "IV sweep finished: 3 points."}));
        // After the end the progress bar is hidden again and Start is usable, so the controls
        // return to their idle state.
        QVERIFY(!buttonView()->progress_bar->isVisible());
        QVERIFY(buttonView()->start_button->isEnabled());
    }

    // With hysteresis the sweep goes 0, 0.1, 0.2 and back 0.2, 0.1, 0.0, six measured points, the
    // turning voltage twice. The first "0.0" in the expected list is the set-up's and the last is
    // the closing's.
    void hysteresisMeasuresTheWayBack()
    {
        QVERIFY(startUnit());
        setSweep(0.0, 0.2, 0.1, 0.0, true);
        QSignalSpy finished(m_presenter.get(), &IVCurvePresenter::finished_signal);
        clickStart();
        QVERIFY(finished.wait(20000));

        QVERIFY(m_sim->waitForCommand(closing.constLast()));
        QCOMPARE(setVoltages(m_sim->commandLog()),
                 (QStringList{"0.0", "0.0", "0.1", "0.2", "0.2", "0.1", "0.0", "0.0"}));
        QCOMPARE(m_presenter->plotItems().value(1).iv_data.size(), qsizetype{6});
    }

    // A 5 s settle per point keeps the sweep running long enough to inspect the controls mid-run
    // and to cancel it inside the first point's wait.
    void controlsSayASweepRunsAndCancelKeepsThePartialCurve()
    {
        QVERIFY(startUnit());
        setSweep(0.0, 1.0, 0.1, 5.0);
        QSignalSpy finished(m_presenter.get(), &IVCurvePresenter::finished_signal);
        QSignalSpy messages(m_presenter.get(), &IVCurvePresenter::message_signal);
        clickStart();

        // While it runs only Cancel is usable, and the progress is shown with a time estimate.
        QVERIFY(!buttonView()->start_button->isEnabled());
        QVERIFY(buttonView()->stop_button->isEnabled());
        QVERIFY(!settingView()->isEnabled());
        QVERIFY(!m_view->iv_curve_control->utility_view->isEnabled());
        QVERIFY(!m_view->iv_curve_plot->isEnabled());
        QVERIFY(buttonView()->progress_bar->isVisible());
        // The bar's maximum is the point count, 11 for 0 to 1 V by 0.1.
        QCOMPARE(buttonView()->progress_bar->maximum(), 11);
        // The first message comes before any point is measured; the estimate is 11 points at 5 s
        // each, 55 s.
        QCOMPARE(messages.constFirst().constFirst().toString(),
                 QStringLiteral("IV sweep: 0 of 11 points, about 55 s left"));

        // The first point's voltage is set: its settle wait is on.
        QVERIFY(m_sim->waitForCommandCount(6));
        // The sixth command follows the five set-up commands: the first point's voltage, whose
        // settle wait has just begun.
        QCOMPARE(m_sim->commandLog().at(5), QStringLiteral("smu1 set voltage 0.0"));
        QTest::mouseClick(buttonView()->stop_button, Qt::LeftButton);
        // Finishing within 2 s, well inside the 5 s settle, shows the cancel cut the wait short
        // and did not let it run out.
        QVERIFY(finished.wait(2000));

        // Nothing measured for the abandoned point; the channels were switched off.
        QVERIFY(m_sim->waitForCommandCount(6 + closing.size()));
        QCOMPARE(m_sim->commandLog().mid(6), closing);
        // Curve 1 still exists but holds no points, unlike a cancel before the sweep begins, which
        // leaves no curve at all.
        QCOMPARE(m_presenter->plotItems().value(1).iv_data.size(), qsizetype{0});
        QCOMPARE(messages.constLast().constFirst().toString(),
                 QStringLiteral("IV sweep cancelled after 0 of 11 points."));
        QVERIFY(buttonView()->start_button->isEnabled());
        QVERIFY(settingView()->isEnabled());
    }

    // The settle is short enough that several points get measured before the cancel lands in a
    // later point's wait.
    void cancelDuringALaterSettleWaitSavesThePointsMeasured()
    {
        QVERIFY(startUnit());
        setSweep(0.0, 1.0, 0.1, 0.5);
        QSignalSpy finished(m_presenter.get(), &IVCurvePresenter::finished_signal);
        clickStart();
        // The fourth point's voltage is set (after the set-up's own): its settle wait is on.
        QVERIFY(QTest::qWaitFor([this] { return setVoltages(m_sim->commandLog()).size() == 5; }, 10000));
        QTest::mouseClick(buttonView()->stop_button, Qt::LeftButton);
        QVERIFY(finished.wait(5000));

        // However late the click came, the point being waited for was abandoned, not measured.
        QVERIFY(m_sim->waitForCommand(closing.constLast()));
        const QStringList log = m_sim->commandLog();
        // The click may land a point or more later than the fifth voltage, so only the log's end
        // is fixed: the closing, directly preceded by a set-voltage, never by a measure.
        QVERIFY(log.size() >= closing.size() && log.mid(log.size() - closing.size()) == closing);
        QVERIFY(log.at(log.size() - closing.size() - 1).startsWith(QStringLiteral("smu1 set voltage")));
        const auto measured = log.count(QStringLiteral("smu1 measure"));
        // At least the three points measured before the click, fewer than all eleven, and the
        // curve must hold exactly one point per measure sent.
        QVERIFY(measured >= 3 && measured < 11);
        QCOMPARE(m_presenter->plotItems().value(1).iv_data.size(), measured);

        // The name has no extension, so the csv filter makes the file partial.csv.
        m_dialogs->saveAnswer = {m_dir->filePath(QStringLiteral("partial")), csvFilter};
        selectAndAccept(m_presenter->selectIVToSave(), {QStringLiteral("Measurement 1")});
        const QStringList lines = fileLines(m_dir->filePath(QStringLiteral("partial.csv")));
        QCOMPARE(lines.size(), measured + 1);
        QCOMPARE(lines.constFirst(), QStringLiteral("Measurement 1 Voltage (V),Measurement 1 Current (A)"));
        // Row 3 is the third point, 0.2 V, whose current is 0.2 / 1000.
        QCOMPARE(lines.at(3), QStringLiteral("0.2,0.0002"));
    }

    // An hour-long settle keeps the sweep from ending on its own, so the only way it finishes is
    // the stop.
    void cancelRightAfterStartIsNotLost()
    {
        QVERIFY(startUnit());
        setSweep(0.0, 1.0, 0.1, 3600.0);
        QSignalSpy finished(m_presenter.get(), &IVCurvePresenter::finished_signal);
        QSignalSpy messages(m_presenter.get(), &IVCurvePresenter::message_signal);
        // Cleared once more so the final log comparison sees only what happens from the click on.
        m_sim->clearCommandLog();
        clickStart();
        // Before the pool thread has even begun the sweep.
        m_presenter->stopMeasurement();
        QVERIFY(finished.count() == 1 || finished.wait(5000));
        // Nothing of it reached the unit, no empty curve stays, and the tab says why.
        QVERIFY(m_presenter->plotItems().isEmpty());
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.constLast().constFirst().toString(),
                 QStringLiteral("The IV sweep was cancelled before it started."));
        QVERIFY(buttonView()->start_button->isEnabled());
        // Asks the unit for its MAC address only to put a known command in the log. The log must
        // then hold that command and nothing else, showing the cancelled sweep sent nothing.
        static_cast<void>(m_session->smu()->macAddress());
        QCOMPARE(m_sim->commandLog(), QStringList{"eth0 mac"});
    }

    // stopMeasurement must wake a sweep from an hour-long settle: the session has to be free
    // within a second, not when the wait runs out.
    void stopAndWaitEndsALongSettleWaitAtOnce()
    {
        QVERIFY(startUnit());
        setSweep(0.0, 1.0, 0.1, 3600.0);
        clickStart();
        QVERIFY(m_sim->waitForCommandCount(6));
        QElapsedTimer clock;
        clock.start();
        m_presenter->stopMeasurement();
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->busy(), 1000);
        QVERIFY(clock.elapsed() < 1000);
        // After the six commands before the settle, only the closing follows; the waiting point is
        // never measured.
        QVERIFY(m_sim->waitForCommandCount(6 + closing.size()));
        QCOMPARE(m_sim->commandLog().mid(6), closing);
        QTRY_VERIFY(!m_session->busy());
    }

    // Two ways of losing the unit: the simulator dropping the connection after a fixed number of
    // served commands, or the process being killed during the sweep.
    void communicationFailureMidSweep_data()
    {
        QTest::addColumn<bool>("kill");
        QTest::newRow("unit stops answering") << false;
        QTest::newRow("simulator killed") << true;
    }

    void communicationFailureMidSweep()
    {
        QFETCH(bool, kill);
        // Served: the six of the opening, the sweep's five set-up commands, two points and the
        // third point's voltage; that point's measure is not.
        QVERIFY(startUnit(kill ? QStringList{} : QStringList{QStringLiteral("--drop-after"), QStringLiteral("16")}));
        // With the drop count there is no settle, so the failure falls on a known command. When
        // killing, a 0.3 s settle leaves time to stop the process after the second measure.
        setSweep(0.0, 1.0, 0.1, kill ? 0.3 : 0.0);
        // The session reports the lost unit, once; the tab adds no dialog of its own.
        QSignalSpy errors(m_session.get(), &models::UnitSession::lost);
        QSignalSpy tabErrors(m_presenter.get(), &IVCurvePresenter::error_signal);
        QSignalSpy finished(m_presenter.get(), &IVCurvePresenter::finished_signal);
        clickStart();
        if (kill) {
            QVERIFY(QTest::qWaitFor([this] { return m_sim->commandLog().count(QStringLiteral("smu1 measure")) == 2; },
                                    10000));
            m_sim->stop();
        }
        QVERIFY(finished.wait(20000));

        // The session's lost signal fires exactly once and the presenter emits no error of its
        // own, so the user gets one dialog.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(tabErrors.count(), 0);
        const auto error = errors.constFirst().constFirst().value<util::ErrorInfo>();
        QCOMPARE(error.title, QStringLiteral("Communication Error"));
        QCOMPARE(error.message,
                 QStringLiteral("The connection to the SMU has been lost. Please check the connection and try again."));
        if (!kill) {
            // The switch-off was attempted after the failure.
            QVERIFY(m_sim->waitForCommand(closing.constLast()));
            const QStringList log = m_sim->commandLog();
            QVERIFY(log.contains(QStringLiteral("smu1 set enabled False")));
            // The switch-off must come after the last measure, that is, after the failure, and not
            // only among the set-up commands.
            QVERIFY(log.lastIndexOf(QStringLiteral("smu1 set enabled False")) >
                    log.lastIndexOf(QStringLiteral("smu1 measure")));
        }
        // The curve keeps what was plotted, and saving it writes those points.
        const IVCurveData curve = m_presenter->plotItems().value(1);
        const qsizetype plotted = static_cast<QCPCurve*>(curve.plot_data_item)->dataCount();
        // After a kill, timing may let a third point through, so only a lower bound holds; with
        // the drop count it is exactly two.
        QVERIFY(plotted >= 2);
        if (!kill) {
            QCOMPARE(plotted, qsizetype{2});
        }
        QCOMPARE(curve.iv_data.size(), plotted);
        // A .txt name is kept under the csv filter and the file is tab-delimited, so the delimiter
        // follows the written extension.
        m_dialogs->saveAnswer = {m_dir->filePath(QStringLiteral("failed.txt")), csvFilter};
        selectAndAccept(m_presenter->selectIVToSave(), {QStringLiteral("Measurement 1")});
        const QStringList lines = fileLines(m_dir->filePath(QStringLiteral("failed.txt")));
        QCOMPARE(lines.size(), plotted + 1);
        // Header, then 0 V with 0 A and 0.1 V with 0.1 / 1000 A.
        QCOMPARE(lines.mid(0, 3),
                 (QStringList{"Measurement 1 Voltage (V)\tMeasurement 1 Current (A)", "0.0\t0.0", "0.1\t0.0001"}));
        // The unit is gone for every tab, as after a loop that loses it.
        QCOMPARE(m_session->state(), models::UnitSession::State::Closed);
    }

    // A zero step is refused before the session is touched. The error and finished are both
    // emitted inside the click, so the counts are already 1 without waiting.
    void zeroStepIsRefusedBeforeAnythingIsSent()
    {
        QVERIFY(startUnit());
        setSweep(0.0, 1.0, 0.0);
        QSignalSpy errors(m_presenter.get(), &IVCurvePresenter::error_signal);
        QSignalSpy finished(m_presenter.get(), &IVCurvePresenter::finished_signal);
        clickStart();

        QCOMPARE(finished.count(), 1);
        QCOMPARE(errors.count(), 1);
        const auto error = errors.constFirst().constFirst().value<util::ErrorInfo>();
        QCOMPARE(error.title, QStringLiteral("Invalid IV Settings"));
        QCOMPARE(error.message, QStringLiteral("The voltage step must not be zero."));
        // The program's own message, not a failure of the program: no trace.
        QVERIFY(error.trace.isEmpty());
        QVERIFY(m_presenter->plotItems().isEmpty());
        // The refused start made no curve and took no number, so the next curve is still number 1.
        QCOMPARE(m_presenter->plotNumber(), 0);
        QVERIFY(!m_session->busy());
        QVERIFY(buttonView()->start_button->isEnabled());
        // Give a stray command every chance to arrive before looking.
        QVERIFY(sweep(0.0, 0.0, 0.1));
        QCOMPARE(m_sim->commandLog().constFirst(), QStringLiteral("smu1 set range 2"));
    }

    // While one sweep sits in its settle, a second presenter's start is refused at once with a
    // Unit Busy error.
    void aBusyUnitIsReportedAndNothingStarts()
    {
        QVERIFY(startUnit());
        setSweep(0.0, 1.0, 0.1, 3600.0);
        clickStart();
        QVERIFY(m_sim->waitForCommandCount(6));

        // A second presenter on the same session, as a second tab would be.
        IVCurveView otherView;
        IVCurvePresenter other(&otherView, *m_session);
        QSignalSpy errors(&other, &IVCurvePresenter::error_signal);
        QSignalSpy finished(&other, &IVCurvePresenter::finished_signal);
        other.startMeasurement();
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.constFirst().constFirst().value<util::ErrorInfo>().title, QStringLiteral("Unit Busy"));
        QCOMPARE(finished.count(), 1);
        QVERIFY(other.plotItems().isEmpty());
        QVERIFY(!other.measurementRunning());
        // The log still holds only the running sweep's six commands, so nothing of the refused
        // start reached the unit.
        QCOMPARE(m_sim->commandLog().size(), 6);
    }

    // Labels and hues of the nth curve made. Hue steps by 36 per curve and wraps every ten, so
    // curve 10 gets 0 and curve 11 gets 36 again. An entered label is trimmed and followed by its
    // number in brackets; an empty one becomes "Measurement n".
    void labelsNumbersAndHues_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("hue");
        QTest::newRow("1") << 1 << QString() << QStringLiteral("Measurement 1") << 36;
        QTest::newRow("2") << 2 << QStringLiteral("Cell") << QStringLiteral("Cell (2)") << 72;
        QTest::newRow("10") << 10 << QString() << QStringLiteral("Measurement 10") << 0;
        QTest::newRow("11") << 11 << QStringLiteral("  Dark  ") << QStringLiteral("Dark (11)") << 36;
    }

    // Makes curves 1 to number, giving only the last the entered label, so the counter reaches
    // number for the curve under check.
    void labelsNumbersAndHues()
    {
        QFETCH(int, number);
        QFETCH(QString, entered);
        QFETCH(QString, label);
        QFETCH(int, hue);
        QString made;
        for (int n = 1; n <= number; ++n) {
            made = m_presenter->createPlotItem(n == number ? entered : QString());
        }
        QCOMPARE(made, label);
        const IVCurveData curve = m_presenter->plotItems().value(number);
        QCOMPARE(curve.plot_label, label);
        // Each curve is fully saturated at value 200, and its pen, 2 px wide, scatter fill and
        // item name all come from the curve's data.
        QCOMPARE(curve.plot_colour.hsvHue(), hue);
        QCOMPARE(curve.plot_colour.hsvSaturation(), 255);
        QCOMPARE(curve.plot_colour.value(), 200);
        auto* item = static_cast<QCPCurve*>(curve.plot_data_item);
        QCOMPARE(item->pen().color(), curve.plot_colour);
        QCOMPARE(item->pen().widthF(), 2.0);
        QCOMPARE(item->scatterStyle().brush().color(), curve.plot_colour);
        QCOMPARE(item->name(), label);
    }

    // While any curve is left, numbers keep rising and a deleted number is not reused; emptying
    // the plot resets the counter to 1 and the hue to the first one.
    void deletingCurvesDecidesTheNextNumber()
    {
        m_presenter->createPlotItem({});
        m_presenter->createPlotItem(QStringLiteral("Cell"));
        // Deleting one of two: numbers go on.
        selectAndAccept(m_presenter->selectIVToDelete(), {QStringLiteral("Measurement 1")});
        QCOMPARE(labels(), QStringList{"Cell (2)"});
        QCOMPARE(m_view->iv_curve_plot->plot->plottableCount(), 1);
        QCOMPARE(m_view->iv_curve_plot->legend->entryCount(), 1);
        QCOMPARE(m_presenter->createPlotItem({}), QStringLiteral("Measurement 3"));
        // Deleting them all: the next is curve 1 again, with the first hue.
        IVCurveSelectionView* dialog = m_presenter->selectIVToDelete();
        // The select-all button is shown in the delete dialog, so all curves can be removed in one
        // step.
        QVERIFY(dialog->select_all_button->isVisible());
        QTest::mouseClick(dialog->select_all_button, Qt::LeftButton);
        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
        QVERIFY(m_presenter->plotItems().isEmpty());
        QCOMPARE(m_view->iv_curve_plot->plot->plottableCount(), 0);
        QCOMPARE(m_view->iv_curve_plot->legend->entryCount(), 0);
        QCOMPARE(m_presenter->createPlotItem({}), QStringLiteral("Measurement 1"));
        QCOMPARE(m_presenter->plotItems().value(1).plot_colour.hsvHue(), 36);
    }

    // With no curves, every selection call returns null and emits "No measurements." instead of
    // opening a dialog. The save prompt count stays 0, so no file prompt was made.
    void nothingToActOnSaysSo()
    {
        QSignalSpy messages(m_presenter.get(), &IVCurvePresenter::message_signal);
        QVERIFY(m_presenter->selectIVToSave() == nullptr);
        QVERIFY(m_presenter->selectIVToDelete() == nullptr);
        QVERIFY(m_presenter->selectIVToRelabel() == nullptr);
        QCOMPARE(messages.count(), 3);
        QCOMPARE(messages.constFirst().constFirst().toString(), QStringLiteral("No measurements."));
        QCOMPARE(m_dialogs->count(QStringLiteral("save:")), 0);

        m_presenter->createPlotItem({});
        IVCurveSelectionView* dialog = m_presenter->selectIVToDelete();
        // Accepting with nothing selected keeps the dialog open and deletes nothing; only Cancel
        // closes it unchanged.
        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
        QCOMPARE(messages.constLast().constFirst().toString(), QStringLiteral("No measurement selected."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_presenter->plotItems().size(), 1);
        QTest::mouseClick(dialog->cancel_button, Qt::LeftButton);
        QCOMPARE(m_presenter->plotItems().size(), 1);
    }

    // Relabelling offers only the user's part of a label, the text before its number, and puts the
    // same number back after the new text.
    void renameOffersTheUsersPartAndRebuildsTheLegend()
    {
        m_presenter->createPlotItem({});
        m_presenter->createPlotItem(QStringLiteral("Cell"));
        m_dialogs->textAnswer = QStringLiteral("Cell B");
        selectAndAccept(m_presenter->selectIVToRelabel(), {QStringLiteral("Cell (2)")});
        QCOMPARE(m_dialogs->offeredTexts, QStringList{"Cell"});
        QCOMPARE(labels(), (QStringList{"Measurement 1", "Cell B (2)"}));
        // The legend shows the new label; the plot item keeps its own name.
        QCOMPARE(legendTexts(), (QStringList{"Measurement 1 = Measurement 1", "Cell (2) = Cell B (2)"}));

        // Cancelled (empty answer): unchanged. A label without "(" is offered whole.
        m_dialogs->textAnswer.clear();
        selectAndAccept(m_presenter->selectIVToRelabel(), {QStringLiteral("Measurement 1")});
        QCOMPARE(m_dialogs->offeredTexts.constLast(), QStringLiteral("Measurement 1"));
        QCOMPARE(labels(), (QStringList{"Measurement 1", "Cell B (2)"}));
        QCOMPARE(legendTexts().size(), 2);
    }

    // In a family, the number follows the label and the held channel and its voltage, to three
    // decimals, follow the number. The single sweep run first takes curve 1, so the family is
    // curves 2 to 4.
    void aFamilyMakesOneNumberedCurvePerSecondaryVoltage_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no label") << QString()
                                  << QStringList{"Measurement 1", "Measurement 2 (SMU 2 = 0.000 V)",
                                                 "Measurement 3 (SMU 2 = 0.500 V)", "Measurement 4 (SMU 2 = 1.000 V)"};
        QTest::newRow("a label") << QStringLiteral("Gate")
                                 << QStringList{"Measurement 1", "Gate (2) (SMU 2 = 0.000 V)",
                                                "Gate (3) (SMU 2 = 0.500 V)", "Gate (4) (SMU 2 = 1.000 V)"};
    }

    void aFamilyMakesOneNumberedCurvePerSecondaryVoltage()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, expected);
        QVERIFY(startUnit());
        // A plain two-point sweep first, so the family's numbers start at 2 and the single curve's
        // colour can be checked to stay its own.
        QVERIFY(sweep(0.0, 0.5, 0.5));
        // Off until asked: the first sweep held SMU 2 nowhere and stepped nothing.
        QVERIFY(!m_sim->commandLog().contains(QStringLiteral("smu2 set enabled True")));
        QVERIFY(!settingView()->secondary_start_spinbox->isVisibleTo(settingView()));

        setFamily(false);
        QVERIFY(settingView()->secondary_start_spinbox->isVisibleTo(settingView()));
        QVERIFY(!settingView()->secondary_v_spinbox->isEnabled());
        QSignalSpy messages(m_presenter.get(), &IVCurvePresenter::message_signal);
        // Waits for the first sweep's last closing command before clearing, so its tail cannot
        // land in the family's log.
        QVERIFY(m_sim->clearCommandLogAfter(closing.constLast()));
        QVERIFY(sweep(0.0, 0.5, 0.5, label));

        QCOMPARE(labels(), expected);
        QCOMPARE(m_presenter->plotNumber(), 4);
        // The family's colours come from the family palette, in the order of its voltages,
        // and follow the theme; the single sweep's curve keeps its own.
        for (const char* theme : {"light", "dark"}) {
            m_presenter->updateTheme(QLatin1String(theme));
            QCOMPARE(m_presenter->plotItems().value(1).plot_colour, IVCurvePresenter::curveColour(1));
            for (int n = 2; n <= 4; ++n) {
                const IVCurveData& curve = m_presenter->plotItems().value(n);
                QCOMPARE(curve.iv_data.size(), qsizetype{2});
                QCOMPARE(curve.held_channel, 2);
                QCOMPARE(curve.plot_colour, FamilyPalette::colour(n - 2, 3, QLatin1String(theme)));
                QCOMPARE(static_cast<QCPCurve*>(curve.plot_data_item)->pen().color(), curve.plot_colour);
            }
        }
        QStringList texts;
        for (const QList<QVariant>& message : messages) {
            texts << message.constFirst().toString();
        }
        // A family's progress names the curve and the point within it; all messages are printed if
        // the line is missing.
        QVERIFY2(!texts.filter(QStringLiteral("IV sweep: curve 2 of 3, point 1 of 2")).isEmpty(),
                 qPrintable(texts.join('|')));
        QCOMPARE(texts.constLast(), QStringLiteral("IV sweep finished: 3 curve(s)."));
        // SMU 2 steps from 0 V: its "set voltage 0.0" comes twice, the closing's last.
        QTRY_COMPARE(m_sim->lastCommands(4), (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0",
                                                          "smu2 set enabled False", "smu2 set voltage 0.0"}));
        const QStringList log = m_sim->commandLog();
        // SMU 2 is set to each of the three secondary voltages once, then back to 0 V by the
        // closing. Three curves of two points make six measures.
        QCOMPARE(log.filter(QStringLiteral("smu2 set voltage")),
                 (QStringList{"smu2 set voltage 0.0", "smu2 set voltage 0.5", "smu2 set voltage 1.0",
                              "smu2 set voltage 0.0"}));
        QCOMPARE(log.count(QStringLiteral("smu1 measure")), 6);
    }

    // The family is set before the sweep; 0 to 1 by 0.5 gives three points per curve, with a 0.3 s
    // settle so the cancel can land mid-curve.
    void cancelInTheSecondCurveOfAFamilyKeepsItsCurves()
    {
        QVERIFY(startUnit());
        setFamily(false);
        setSweep(0.0, 1.0, 0.5, 0.3);
        QSignalSpy finished(m_presenter.get(), &IVCurvePresenter::finished_signal);
        QSignalSpy messages(m_presenter.get(), &IVCurvePresenter::message_signal);
        clickStart();
        // Three curves of three points each, so the bar's maximum is nine.
        QCOMPARE(buttonView()->progress_bar->maximum(), 9);
        // The second curve's first point is in its settle wait.
        QVERIFY(QTest::qWaitFor([this] { return m_sim->commandLog().contains(QStringLiteral("smu2 set voltage 0.5")); },
                                10000));
        QTest::mouseClick(buttonView()->stop_button, Qt::LeftButton);
        QVERIFY(finished.wait(5000));

        // Only curves that began are kept: the third is never made and its voltage never sent. No
        // single sweep ran first, so the family starts at 1.
        QCOMPARE(labels(), (QStringList{"Measurement 1 (SMU 2 = 0.000 V)", "Measurement 2 (SMU 2 = 0.500 V)"}));
        QCOMPARE(m_presenter->plotItems().value(1).iv_data.size(), qsizetype{3});
        // The message counts the points the cut-short second curve got, however many that turned
        // out to be.
        QCOMPARE(messages.constLast().constFirst().toString(),
                 QStringLiteral("IV sweep cancelled in curve 2 of 3 after %1 of 3 points.")
                     .arg(m_presenter->plotItems().value(2).iv_data.size()));
        // SMU 2 steps from 0 V: its "set voltage 0.0" comes twice, the closing's last.
        QTRY_COMPARE(m_sim->lastCommands(4), (QStringList{"smu1 set enabled False", "smu1 set voltage 0.0",
                                                          "smu2 set enabled False", "smu2 set voltage 0.0"}));
        QVERIFY(!m_sim->commandLog().contains(QStringLiteral("smu2 set voltage 1.0")));
    }

    // A family recorded with SMU 2's currents, saved as one file and loaded back as three new
    // curves.
    void aFamilyWithSecondaryCurrentsSavesAndLoadsBack()
    {
        QVERIFY(startUnit());
        setFamily(true);
        QVERIFY(sweep(0.0, 0.5, 0.5, QStringLiteral("T")));
        // Recording asked to see the secondary currents: each curve has its dashed companion.
        QVERIFY(m_view->iv_curve_plot->showSecondary());
        const IVCurveData first = m_presenter->plotItems().value(1);
        QVERIFY(m_view->iv_curve_plot->secondaryCurve(first.plot_data_item) != nullptr);
        QCOMPARE(first.iv_data.secondary_current.size(), qsizetype{2});
        // One legend entry stands for the dashed curves: SMU 2 held the voltage and its current
        // is what the dashes show.
        const CustomisableLegend* legend = m_view->iv_curve_plot->legend;
        // Three curve entries plus one key for all the dashed secondary curves, which is the
        // fourth legend item.
        QCOMPARE(legend->entryCount(), 4);
        auto* key = qobject_cast<LegendKeyItem*>(legend->item(3));
        QVERIFY(key != nullptr);
        QCOMPARE(key->label(), QStringLiteral("dashed: SMU 2 current"));

        m_dialogs->saveAnswer = {m_dir->filePath(QStringLiteral("family.csv")), csvFilter};
        IVCurveSelectionView* dialog = m_presenter->selectIVToSave();
        QTest::mouseClick(dialog->select_all_button, Qt::LeftButton);
        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
        const QStringList lines = fileLines(m_dir->filePath(QStringLiteral("family.csv")));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.constFirst().startsWith(QStringLiteral(
            "T (1) (SMU 2 = 0.000 V) Voltage (V),T (1) (SMU 2 = 0.000 V) Current (A),"
            "T (1) (SMU 2 = 0.000 V) Secondary Voltage (V),T (1) (SMU 2 = 0.000 V) Secondary Current (A),"
            "T (2) (SMU 2 = 0.500 V) Voltage (V)")));
        // Three curves of four columns each make twelve columns, so each header line has eleven
        // commas.
        QCOMPARE(lines.constFirst().count(QLatin1Char(',')), 11);

        // Loading runs in the background: the call returns once started, and isLoading stays true
        // until the curves are added.
        QVERIFY(m_presenter->loadIVCurvesFrom(m_dir->filePath(QStringLiteral("family.csv"))));
        QTRY_VERIFY(!m_presenter->isLoading());
        // Loaded curves take the next numbers, 4 to 6, and keep the channel and voltage ending of
        // their labels.
        QCOMPARE(labels().mid(3),
                 (QStringList{"T (4) (SMU 2 = 0.000 V)", "T (5) (SMU 2 = 0.500 V)", "T (6) (SMU 2 = 1.000 V)"}));
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(m_presenter->plotItems().value(n + 3).iv_data, m_presenter->plotItems().value(n).iv_data);
            QCOMPARE(m_presenter->plotItems().value(n + 3).secondary_voltage,
                     m_presenter->plotItems().value(n).secondary_voltage);
        }

        // Renaming keeps the secondary voltage the curve was measured at.
        m_dialogs->textAnswer = QStringLiteral("Drain");
        selectAndAccept(m_presenter->selectIVToRelabel(), {QStringLiteral("T (5) (SMU 2 = 0.500 V)")});
        QCOMPARE(m_dialogs->offeredTexts, QStringList{"T"});
        QCOMPARE(m_presenter->plotItems().value(5).plot_label, QStringLiteral("Drain (5) (SMU 2 = 0.500 V)"));
    }

    // Files saved before labels named the held channel load as families too: their labels as
    // they were, their colours from the family palette.
    void aFamilyFileWrittenBeforeLoadsAsAFamily()
    {
        // The older ending reads "V2 = …" where newer files name the SMU; the last curve has no
        // ending and is not part of the family.
        const QString path = m_dir->filePath(QStringLiteral("older.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("G (1) (V2 = 0.000 V) Voltage (V),G (1) (V2 = 0.000 V) Current (A),"
                   "G (2) (V2 = 0.500 V) Voltage (V),G (2) (V2 = 0.500 V) Current (A),"
                   "Lone (3) Voltage (V),Lone (3) Current (A)\n"
                   "0.1,1e-6,0.1,2e-6,0.1,3e-6\n");
        file.close();
        m_presenter->updateTheme(QStringLiteral("light"));
        QVERIFY(m_presenter->loadIVCurvesFrom(path));
        QTRY_VERIFY(!m_presenter->isLoading());
        QCOMPARE(labels(), (QStringList{"G (1) (V2 = 0.000 V)", "G (2) (V2 = 0.500 V)", "Lone (3)"}));
        // The secondary voltage is read back from the label's ending; this ending names no SMU, so
        // held_channel stays 0.
        QCOMPARE(m_presenter->plotItems().value(2).secondary_voltage, 0.5);
        QCOMPARE(m_presenter->plotItems().value(2).held_channel, 0);
        // Only two curves carry the ending, so the palette is asked for a family of two; Lone
        // takes the ordinary colour for its number.
        QCOMPARE(m_presenter->plotItems().value(1).plot_colour, FamilyPalette::colour(0, 2, QStringLiteral("light")));
        QCOMPARE(m_presenter->plotItems().value(2).plot_colour, FamilyPalette::colour(1, 2, QStringLiteral("light")));
        QCOMPARE(m_presenter->plotItems().value(3).plot_colour, IVCurvePresenter::curveColour(3));
        // Renaming keeps the old ending, which says as much as the file did.
        m_dialogs->textAnswer = QStringLiteral("Gate");
        selectAndAccept(m_presenter->selectIVToRelabel(), {QStringLiteral("G (2) (V2 = 0.500 V)")});
        QCOMPARE(m_dialogs->offeredTexts, QStringList{"G"});
        QCOMPARE(m_presenter->plotItems().value(2).plot_label, QStringLiteral("Gate (2) (V2 = 0.500 V)"));
    }

    // With the second voltage source chosen, SMU 1 is the one holding the stepped voltage, and
    // both the labels and held_channel say so.
    void aTransferFamilyNamesSmu1()
    {
        QVERIFY(startUnit());
        settingView()->voltage_source_box->setCurrentIndex(1);
        setFamily(false);
        QVERIFY(sweep(0.0, 0.5, 0.5, QStringLiteral("T")));
        QCOMPARE(labels(),
                 (QStringList{"T (1) (SMU 1 = 0.000 V)", "T (2) (SMU 1 = 0.500 V)", "T (3) (SMU 1 = 1.000 V)"}));
        QCOMPARE(m_presenter->plotItems().value(3).held_channel, 1);
    }

    // Three sweeps of 101, 101 and 51 points, by 0.01 V. The file has a header plus 101 rows; in
    // rows 52 to 101 the shorter third curve leaves its two columns empty, so those rows end in
    // ",," and still hold five commas.
    void savedColumnsArePaddedAndLoadBack()
    {
        QVERIFY(startUnit());
        QVERIFY(sweep(0.0, 1.0, 0.01));
        QVERIFY(sweep(1.0, 0.0, 0.01, QStringLiteral("Back, and forth")));
        QVERIFY(sweep(0.0, 0.5, 0.01));
        QCOMPARE(labels(), (QStringList{"Measurement 1", "Back, and forth (2)", "Measurement 3"}));

        // A name without an extension takes the chosen filter's.
        m_dialogs->saveAnswer = {m_dir->filePath(QStringLiteral("three")), csvFilter};
        IVCurveSelectionView* dialog = m_presenter->selectIVToSave();
        QTest::mouseClick(dialog->select_all_button, Qt::LeftButton);
        QTest::mouseClick(dialog->accept_button, Qt::LeftButton);
        const QString path = m_dir->filePath(QStringLiteral("three.csv"));
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 102);
        // The label with a comma is quoted in the header, keeping it to six columns.
        QCOMPARE(lines.constFirst(), QStringLiteral("Measurement 1 Voltage (V),Measurement 1 Current (A),\"Back, and "
                                                    "forth (2) Voltage (V)\",\"Back, and forth (2) Current (A)\","
                                                    "Measurement 3 Voltage (V),Measurement 3 Current (A)"));
        for (int row = 1; row < 52; ++row) {
            QVERIFY2(!lines.at(row).endsWith(QLatin1Char(',')), qPrintable(lines.at(row)));
        }
        for (int row = 52; row < 102; ++row) {
            QVERIFY2(lines.at(row).endsWith(QStringLiteral(",,")), qPrintable(lines.at(row)));
            QCOMPARE(lines.at(row).count(QLatin1Char(',')), 5);
        }
        // Saving makes the saved file's folder the start path for later dialogs.
        QCOMPARE(m_presenter->startPath(), m_dir->path());

        // Loaded back: the same curves, with the next numbers and hues.
        m_dialogs->openAnswer = path;
        QSignalSpy messages(m_presenter.get(), &IVCurvePresenter::message_signal);
        // Loading through the plot's menu uses the scripted open answer and reports by message
        // once done.
        m_view->iv_curve_plot->load_curves_action->trigger();
        QVERIFY(messages.wait());
        QCOMPARE(messages.constLast().constFirst().toString(), QStringLiteral("Loaded 3 IV curve(s) from three.csv."));
        QCOMPARE(labels(), (QStringList{"Measurement 1", "Back, and forth (2)", "Measurement 3", "Measurement 4",
                                        "Back, and forth (5)", "Measurement 6"}));
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(m_presenter->plotItems().value(n + 3).iv_data, m_presenter->plotItems().value(n).iv_data);
            QCOMPARE(static_cast<QCPCurve*>(m_presenter->plotItems().value(n + 3).plot_data_item)->dataCount(),
                     m_presenter->plotItems().value(n).iv_data.size());
        }
        // Curve 5 gets hue 5 × 36 = 180, as any fifth curve does.
        QCOMPARE(m_presenter->plotItems().value(5).plot_colour.hsvHue(), 180);
        QCOMPARE(m_view->iv_curve_plot->legend->entryCount(), 6);
    }

    // Bad files are read off the GUI thread; what comes back is one short message and
    // nothing added.
    void aFileOfAnotherLayoutAddsNothing_data()
    {
        // Each row is file content and the one error message it must produce.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("a word among the numbers") << QByteArray("A Voltage (V),A Current (A)\n0.1,0.2\n0.2,x\n")
                                                  << "Line 3, column 2: \"x\" is not a number.";
        // A one-megabyte cell is quoted cut to forty characters and one more character, so the
        // message stays short.
        QTest::newRow("a cell of a megabyte")
            << QByteArray("A Voltage (V),A Current (A)\n0.1,") + QByteArray(1 << 20, '7') + "z\n"
            << "Line 2, column 2: \"" + QString(40, QLatin1Char('7')) + QChar(0x2026) + "\" is not a number.";
        // 17 MB is over the 16 MB limit, so the file is refused by its size alone.
        QTest::newRow("larger than the tab shows")
            << QByteArray(17 * 1024 * 1024, ' ')
            << "The file is too large: the IV tab loads files of IV curves of up to 16 MB.";
    }
    // A curve is made first so the checks can show a failed load leaves it and the number counter
    // untouched.
    void aFileOfAnotherLayoutAddsNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        m_presenter->createPlotItem({});
        const QString path = m_dir->filePath(QStringLiteral("other.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QSignalSpy errors(m_presenter.get(), &IVCurvePresenter::error_signal);
        QVERIFY(m_presenter->loadIVCurvesFrom(path));
        // The error arrives asynchronously, from the background read, so the case waits for it.
        QVERIFY(errors.wait());
        QCOMPARE(errors.count(), 1);
        const auto error = errors.constFirst().constFirst().value<util::ErrorInfo>();
        QCOMPARE(error.title, QStringLiteral("Error loading file"));
        QCOMPARE(error.message, message);
        QCOMPARE(m_presenter->plotItems().size(), 1);
        QCOMPARE(m_presenter->plotNumber(), 1);
        QVERIFY(!m_presenter->isLoading());
    }

    void aLoadCanBeCancelledAndAnotherWaitsForIt()
    {
        // Large enough to take a while to read, small enough to be allowed.
        const QString path = m_dir->filePath(QStringLiteral("large.csv"));
        // Rows are repeated until the data reaches 15 MB, under the 16 MB limit.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("A Voltage (V),A Current (A)\n");
        const QByteArray row("0.123456789012,1.23456789012e-05\n");
        QByteArray rows;
        while (rows.size() < 15 * 1024 * 1024) {
            rows += row;
        }
        file.write(rows);
        file.close();

        QSignalSpy messages(m_presenter.get(), &IVCurvePresenter::message_signal);
        QVERIFY(m_presenter->loadIVCurvesFrom(path));
        QVERIFY(m_presenter->isLoading());
        // One file at a time: a second load is refused while the first one runs.
        QVERIFY(!m_presenter->loadIVCurvesFrom(path));
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.constFirst().constFirst().toString().startsWith(QLatin1String("Still loading IV curves")));
        m_presenter->cancelLoading();
        QTRY_VERIFY(!m_presenter->isLoading());
        // A cancelled load adds nothing and says which file it dropped.
        QCOMPARE(messages.constLast().constFirst().toString(), QStringLiteral("Loading large.csv was cancelled."));
        QVERIFY(m_presenter->plotItems().isEmpty());

        // Not cancelled, the same file loads whole.
        QVERIFY(m_presenter->loadIVCurvesFrom(path));
        QTRY_VERIFY_WITH_TIMEOUT(!m_presenter->isLoading(), 60000);
        QCOMPARE(messages.constLast().constFirst().toString(), QStringLiteral("Loaded 1 IV curve(s) from large.csv."));
        QCOMPARE(m_presenter->plotItems().size(), 1);
        // Each written row is one point, so the curve's size equals the number of newlines in the
        // rows.
        QCOMPARE(m_presenter->plotItems().first().iv_data.size(), rows.count('\n'));
    }

    // Opening a named pipe for reading can block until a writer appears. The load must report that
    // it is not a regular file and not wait.
    void aPipeIsRefusedWithoutWaitingForAWriter()
    {
        const QString path = m_dir->filePath(QStringLiteral("pipe.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QSignalSpy errors(m_presenter.get(), &IVCurvePresenter::error_signal);
        QVERIFY(m_presenter->loadIVCurvesFrom(path));
        QVERIFY(errors.wait());
        QCOMPARE(errors.constFirst().constFirst().value<util::ErrorInfo>().message,
                 QStringLiteral("Could not open pipe.csv: it is not a regular file"));
        QFile::remove(path);
    }

    // Name typed, filter chosen, file expected and error expected. An empty message means the save
    // must succeed; an empty written name means no file may appear.
    void theSaveDialogsExtensionRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        QTest::newRow("csv added") << "a" << csvFilter << "a.csv" << QString();
        QTest::newRow("txt added") << "b"
                                   << "Text (Tab delimited) (*.txt)"
                                   << "b.txt" << QString();
        QTest::newRow("kept") << "c.txt" << csvFilter << "c.txt" << QString();
        QTest::newRow("refused") << "d.dat" << csvFilter << QString() << "Invalid file type: .dat.";
        QTest::newRow("no folder") << "missing/e.csv" << csvFilter << QString()
                                   << "Could not save file. Filename may be invalid or file may be in use.\n\n"
                                      "Could not write {dir}/missing/e.csv: No such file or directory";
    }

    void theSaveDialogsExtensionRule()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QString, message);
        m_presenter->createPlotItem({});
        QSignalSpy errors(m_presenter.get(), &IVCurvePresenter::error_signal);
        m_dialogs->saveAnswer = {m_dir->filePath(name), filter};
        m_presenter->saveIVCurves({QStringLiteral("Measurement 1")});
        if (message.isEmpty()) {
            QCOMPARE(errors.count(), 0);
            QVERIFY(QFile::exists(m_dir->filePath(written)));
        } else {
            QCOMPARE(errors.count(), 1);
            const auto error = errors.constFirst().constFirst().value<util::ErrorInfo>();
            QCOMPARE(error.title, QStringLiteral("Error saving file"));
            // The folder path is known only when the case runs, so it is put into the expected
            // message here.
            QCOMPARE(error.message, message.replace(QStringLiteral("{dir}"), m_dir->path()));
            QVERIFY(!QFile::exists(m_dir->filePath(name)));
        }
        // A cancelled dialog does nothing.
        m_dialogs->saveAnswer = {};
        // An empty answer is a cancelled dialog: no error is added and nothing is written.
        m_presenter->saveIVCurves({QStringLiteral("Measurement 1")});
        QCOMPARE(errors.count(), message.isEmpty() ? 0 : 1);
    }

    // A small save fails only as the file is finished; the old file must survive that too.
    void aSaveThatDoesNotFitKeepsTheOldFile()
    {
        // A file with known content is written first, so the checks can show a failed save leaves
        // it exactly as it was.
        m_presenter->createPlotItem({});
        const QString path = m_dir->filePath(QStringLiteral("kept.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("Yesterday Voltage (V),Yesterday Current (A)\n0.5,1e-06\n");
        old.close();
        QSignalSpy errors(m_presenter.get(), &IVCurvePresenter::error_signal);
        m_dialogs->saveAnswer = {path, csvFilter};
        {
            // The limit lasts only for this block and is lifted before the checks read the file.
            const testfiles::FileSizeLimit fullDisk(16);
            m_presenter->saveIVCurves({QStringLiteral("Measurement 1")});
        }
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.constFirst().constFirst().value<util::ErrorInfo>().message,
                 QStringLiteral("Could not save file. Filename may be invalid or file may be in use.\n\n"
                                "Could not write %1: File too large")
                     .arg(path));
        QCOMPARE(fileLines(path), (QStringList{"Yesterday Voltage (V),Yesterday Current (A)", "0.5,1e-06"}));
    }

    // The diode load gives a negative current at -0.4 V and exactly zero at 0 V. In the log view
    // the zero point is left out and negatives are plotted by magnitude, while the data keeps all
    // five points.
    void logCurrentLeavesOutZerosOnlyInItsView()
    {
        QVERIFY(startUnit({QStringLiteral("--load-smu1"), QStringLiteral("diode")}));
        QVERIFY(sweep(-0.4, 0.4, 0.2));
        const IVCurveData curve = m_presenter->plotItems().value(1);
        QCOMPARE(curve.iv_data.size(), qsizetype{5});
        QVERIFY(curve.iv_data.current.first() < 0.0);
        QCOMPARE(curve.iv_data.current.at(2), 0.0);
        auto* item = static_cast<QCPCurve*>(curve.plot_data_item);

        m_view->iv_curve_plot->log_current_action->trigger();
        QVERIFY(m_view->iv_curve_plot->logCurrent());
        QCOMPARE(m_view->iv_curve_plot->plot->yAxis->scaleType(), QCPAxis::stLogarithmic);
        QCOMPARE(item->dataCount(), 4);
        for (const QCPCurveData& point : *item->data()) {
            QVERIFY(point.value > 0.0);
        }
        // The first plotted value is the magnitude of the negative current at -0.4 V.
        QCOMPARE(item->data()->at(0)->value, -curve.iv_data.current.first());
        m_view->iv_curve_plot->plot->replot();
        const QCPRange range = m_view->iv_curve_plot->plot->yAxis->range();
        // After a replot the axis range covers the smallest and largest magnitudes plotted.
        QVERIFY(range.lower < -curve.iv_data.current.first());
        QVERIFY(range.upper > curve.iv_data.current.last());
        // The data itself keeps every point.
        QCOMPARE(m_presenter->plotItems().value(1).iv_data, curve.iv_data);

        m_view->iv_curve_plot->log_current_action->trigger();
        QCOMPARE(m_view->iv_curve_plot->plot->yAxis->scaleType(), QCPAxis::stLinear);
        // Switching back restores all five points on a linear axis.
        QCOMPARE(item->dataCount(), 5);
    }

    // With nothing stored, readConfig shows the defaults. Writing stores under the group
    // presenters.IVCurvePresenter, and the stored OSR is 3 for the OSR index 2 set by setSweep.
    void settingsAreKeptInTheirGroup()
    {
        m_presenter->readConfig(*m_settings);
        // Nothing stored: the defaults.
        models::IVCurveSettings shown = settingView()->getSettings();
        QCOMPARE(shown.current_range, 0);
        QCOMPARE(shown.osr, 5);
        QCOMPARE(settingView()->osr_box->currentText(), QStringLiteral("2048"));
        QCOMPARE(shown.start_voltage, 0.0);
        QCOMPARE(shown.end_voltage, 1.0);
        QCOMPARE(shown.step_voltage, 0.01);
        QCOMPARE(shown.settle_time, 0.0);
        QCOMPARE(shown.hysteresis, false);
        QCOMPARE(shown.secondary_voltage, 0.0);
        QCOMPARE(m_presenter->startPath(), QDir::homePath());
        QVERIFY(!m_view->iv_curve_plot->logCurrent());

        setSweep(-1.0, 2.0, 0.05, 0.25, true);
        settingView()->current_range_box->setCurrentIndex(5);
        settingView()->secondary_v_spinbox->setValue(-0.5);
        m_view->iv_curve_plot->log_current_action->trigger();
        m_presenter->writeConfig(*m_settings);
        m_settings->sync();
        QCOMPARE(m_settings->value(QStringLiteral("presenters.IVCurvePresenter/hysteresis")).toInt(), 1);
        QCOMPARE(m_settings->value(QStringLiteral("presenters.IVCurvePresenter/osr")).toInt(), 3);
        QCOMPARE(m_settings->value(QStringLiteral("presenters.IVCurvePresenter/log_current")).toInt(), 1);

        // A second view and presenter read the same file, so the restored values can only have
        // come from the stored settings.
        IVCurveView view;
        IVCurvePresenter restored(&view, *m_session);
        restored.readConfig(*m_settings);
        shown = view.iv_curve_control->setting_view->getSettings();
        QCOMPARE(shown.current_range, 5);
        QCOMPARE(shown.osr, 3);
        QCOMPARE(shown.start_voltage, -1.0);
        QCOMPARE(shown.end_voltage, 2.0);
        QCOMPARE(shown.step_voltage, 0.05);
        QCOMPARE(shown.settle_time, 0.25);
        QCOMPARE(shown.hysteresis, true);
        QCOMPARE(shown.secondary_voltage, -0.5);
        QVERIFY(view.iv_curve_plot->logCurrent());
    }

    // The view is disabled until the session is open and disabled again after it closes; a board
    // started as "half" offers only one voltage source.
    void theTabFollowsTheConnection()
    {
        QVERIFY(!m_view->isEnabled());
        QVERIFY(startUnit({QStringLiteral("--board"), QStringLiteral("half")}));
        // Opened by the session, which tells the tab the board type.
        m_session->close();
        QVERIFY(m_session->connectTo(unitAddress));
        QVERIFY(m_view->isEnabled());
        QCOMPARE(settingView()->voltage_source_box->count(), 1);
        m_session->close();
        QVERIFY(!m_view->isEnabled());
    }
};

// Makes the main function that creates the application the widgets need and runs each private slot
// as a case.
QTEST_MAIN(TestIVCurvePresenter)
#include "test_iv_curve_presenter.moc"
