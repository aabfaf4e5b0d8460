// The channel presenters: panel actions become requests whose operations reach the unit
// (quillon-sim over loopback, checked in its command log), and readings reach the panels.

#include "KelvraWidgets/ExpandingLabel.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "models/KelvraSMU.h"
#include "presenters/SmuChannelPresenter.h"
#include "presenters/VsensePresenter.h"
#include "support/SimProcess.h"
#include "views/front_panel/ComplianceLabel.h"
#include "views/front_panel/CurrentLimitSpinBox.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using PanelAction = std::function<void(SmuPanelView&)>;
// Registers PanelAction with Qt's meta-type system so lambdas can be stored in a QTest data column
// and read back with QFETCH.
Q_DECLARE_METATYPE(PanelAction)

namespace {

// Every test in this file drives the same loopback simulator; the unit model below connects to
// this address too.
const QString simAddress = QStringLiteral("127.0.0.153");

// Reads the PendingCall that the spy recorded as the first argument of emission `index`; `index`
// must be below spy.size().
models::PendingCall callOf(const QSignalSpy& spy, int index = 0)
{
    return spy.at(index).first().value<models::PendingCall>();
}

// The requests of one key, in the order they came.
QList<models::PendingCall> callsFor(const QSignalSpy& spy, const QString& key)
{
    // Emissions are scanned in recorded order and matched on the exact key, so an empty result
    // means the action raised no request under that key.
    QList<models::PendingCall> calls;
    for (const QList<QVariant>& arguments : spy) {
        const auto call = arguments.first().value<models::PendingCall>();
        if (call.key == key) {
            calls << call;
        }
    }
    return calls;
}

// Types `text` into a field as a person would, then Return.
void typeInto(QAbstractSpinBox* field, const QString& text)
{
    // Focus comes first so the key clicks reach the field; selecting all makes the typed text
    // replace the shown value instead of being inserted into it, and Return commits the edit.
    field->setFocus();
    field->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

}  // namespace

// One simulator process and one unit model serve the whole run; each test builds its own panel and
// presenter on a channel of that unit and checks what reaches the simulator's command log.
class TestChannelPresenters : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and reset last in cleanupTestCase, after the unit that talks to
    // it.
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<models::KelvraSMU> m_unit;

private slots:
    void initTestCase()
    {
        // If start() fails, QVERIFY ends initTestCase before any unit model is built, so no test
        // talks to a missing simulator.
        m_sim = std::make_unique<SimProcess>(simAddress, QStringList{"--no-noise"});
        QVERIFY(m_sim->start());
        m_unit = std::make_unique<models::KelvraSMU>(simAddress);
    }

    void init()
    {
        // Switching both channels off writes to the unit; clearing the log up to the last of those
        // writes leaves each test only its own commands, and QVERIFY fails if that command never
        // appears.
        m_unit->smu1().setEnabled(false);
        m_unit->vsense2().setEnabled(false);
        QVERIFY(m_sim->clearCommandLogAfter(QStringLiteral("vsense2 set enabled False")));
    }

    void cleanupTestCase()
    {
        // The unit model goes first so it never outlives the simulator it is connected to.
        m_unit.reset();
        m_sim.reset();
    }

    void switchingOnCarriesWhatThePanelShows()
    {
        SmuPanelView panel(1);
        SmuChannelPresenter presenter(&panel, &m_unit->smu1());
        QSignalSpy toggles(&presenter, &SmuChannelPresenter::smu_toggle);
        // The panel is preset so the settings carried by the toggle can be compared with known
        // values.
        panel.voltage_spinbox->setValue(1.5);
        panel.i_range_box->setCurrentIndex(1);  // "20 mA"
        panel.volt_limit_spinbox->setValue(10.0);
        panel.setCompliance(true);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QTest::mouseClick(panel.power_button, Qt::LeftButton);
        QCOMPARE(toggles.size(), 1);
        QCOMPARE(toggles.first().at(0).value<models::SmuChannel*>(), &m_unit->smu1());
        // The settings are read from the panel at click time: on, the 1.5 set above, the 10.0
        // limit, and 0.0225, the current limit the 20 mA range gives (as the "22.5 mA limit by
        // range" row shows).
        QCOMPARE(toggles.first().at(1).value<models::SmuChannelSettings>(),
                 (models::SmuChannelSettings{true, 1.5, 2, 6, 10.0, 0.0225}));
        // Switching on clears the compliance warning that was set before the click.
        QVERIFY(panel.compliance_label->text().isEmpty());

        // The mirror's click carries no state: the settings still say what the button shows.
        panel.toggleSmu(false);
        // A second toggle is emitted even though the request is for the off state.
        QCOMPARE(toggles.size(), 2);
        QCOMPARE(toggles.last().at(1).value<models::SmuChannelSettings>().enabled, false);
        QVERIFY(m_sim->commandLog().isEmpty());  // a request is not an action
    }

    // Each panel action gives one request whose operation, performed, sends the setting.
    void requestsReachTheUnit_data()
    {
        QTest::addColumn<PanelAction>("action");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("commands");

        // Each row pairs a panel action with the request key it must raise and the exact commands
        // its operation sends, in order.
        QTest::newRow("voltage typed") << PanelAction([](SmuPanelView& p) { typeInto(p.voltage_spinbox, "2.5"); })
                                       << "smu1.voltage" << QStringList{"smu1 set voltage 2.5"};
        QTest::newRow("20 uA range") << PanelAction([](SmuPanelView& p) {
            // One range operation sends three commands: the range, then the limit for the new
            // range twice.
            p.i_range_box->setCurrentIndex(4);
        }) << "smu1.i_range" << QStringList{"smu1 set range 5", "smu1 set limiti 2.25e-05", "smu1 set limiti 2.25e-05"};
        QTest::newRow("32768 samples") << PanelAction([](SmuPanelView& p) { p.osr_box->setCurrentIndex(8); })
                                       << "smu1.osr" << QStringList{"smu1 set osr 9"};
        QTest::newRow("voltage limit") << PanelAction([](SmuPanelView& p) { typeInto(p.volt_limit_spinbox, "-7.25"); })
                                       << "smu1.v_limit" << QStringList{"smu1 set limitv -7.25"};
        QTest::newRow("1000.0 uA limit") << PanelAction([](SmuPanelView& p) {
            p.i_range_box->setCurrentIndex(2);
            typeInto(p.current_limit_spinbox, "1000.0");
        }) << "smu1.i_limit" << QStringList{"smu1 set limiti 0.001"};
        QTest::newRow("22.5 mA limit by range")
            << PanelAction([](SmuPanelView& p) { p.i_range_box->setCurrentIndex(1); }) << "smu1.i_limit"
            << QStringList{"smu1 set limiti 0.0225"};
    }

    void requestsReachTheUnit()
    {
        QFETCH(PanelAction, action);
        QFETCH(QString, key);
        QFETCH(QStringList, commands);

        SmuPanelView panel(1);
        SmuChannelPresenter presenter(&panel, &m_unit->smu1());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy requests(&presenter, &SmuChannelPresenter::setting_signal);
        action(panel);
        // An action can raise several requests under one key; only the last is performed, since
        // that is the one carrying the final value.
        const QList<models::PendingCall> calls = callsFor(requests, key);
        QVERIFY(!calls.isEmpty());
        const models::PendingCall call = calls.last();
        QVERIFY(!call.is_switch);
        // Emitting a request has sent nothing yet; only calling its operation does.
        QVERIFY(m_sim->commandLog().isEmpty());
        call.operation();
        // Waits until as many commands as expected have arrived, then requires the log to match
        // them exactly and in order.
        QVERIFY(m_sim->waitForCommandCount(commands.size()));
        QCOMPARE(m_sim->commandLog(), commands);
    }

    // The limit request of a range change is in A of the new range; the range's own request
    // ends on the field's limit too, whichever of the two the loop performs last.
    void rangeChangeRequestsTheNewLimitOnce()
    {
        SmuPanelView panel(2);
        SmuChannelPresenter presenter(&panel, &m_unit->smu2());
        // The range is set before the spy exists, so only the change below is counted.
        panel.i_range_box->setCurrentIndex(1);
        QSignalSpy requests(&presenter, &SmuChannelPresenter::setting_signal);
        panel.changeIRange(2);  // 20 mA -> 2000 μA, as a legend does
        const QList<models::PendingCall> limits = callsFor(requests, QStringLiteral("smu2.i_limit"));
        const QList<models::PendingCall> ranges = callsFor(requests, QStringLiteral("smu2.i_range"));
        QCOMPARE(limits.size(), 1);
        QCOMPARE(ranges.size(), 1);
        // Exactly two requests in all: one limit, one range, and nothing else.
        QCOMPARE(requests.size(), 2);
        // The limit is performed before the range; since the range's own operation also ends with
        // the limit, the log reads limit, range, limit, limit.
        limits.first().operation();
        ranges.first().operation();
        QVERIFY(m_sim->waitForCommandCount(4));
        QCOMPARE(m_sim->commandLog(), QStringList({"smu2 set limiti 0.00225", "smu2 set range 3",
                                                   "smu2 set limiti 0.00225", "smu2 set limiti 0.00225"}));
    }

    // A range list being refilled passes through "no entry" (-1): no range 0 is asked for. The
    // unit ends on the limit the field shows, not on the range's table limit (on older
    // firmware the two differ: 0.225 A against the field's 165 mA).
    void refillingTheRangeListAsksForNoRangeZero()
    {
        SmuPanelView panel(1);
        SmuChannelPresenter presenter(&panel, &m_unit->smu1());
        // Starts from index 3 so the refill leaves a selected range to pass through "no entry".
        panel.i_range_box->setCurrentIndex(3);
        QSignalSpy requests(&presenter, &SmuChannelPresenter::setting_signal);
        panel.setCurrentRanges(false);
        const QList<models::PendingCall> ranges = callsFor(requests, QStringLiteral("smu1.i_range"));
        QVERIFY(!ranges.isEmpty());
        // Every range request is performed in emission order, as a loop delivering them would.
        for (const models::PendingCall& range : ranges) {
            range.operation();
        }
        // Retries until the last three commands are the range, its table limit 0.225, and then the
        // field's 0.165.
        QTRY_COMPARE(m_sim->lastCommands(3),
                     QStringList({"smu1 set range 1", "smu1 set limiti 0.225", "smu1 set limiti 0.165"}));
        // The whole log is searched, so a range 0 sent earlier in the refill also fails the test.
        for (const QString& command : m_sim->commandLog()) {
            QVERIFY2(command != "smu1 set range 0", qPrintable(command));
        }
    }

    void vsenseRequests()
    {
        VsensePanelView panel(2);
        VsensePresenter presenter(&panel, &m_unit->vsense2());
        QSignalSpy toggles(&presenter, &VsensePresenter::toggle);
        QSignalSpy rates(&presenter, &VsensePresenter::setting_signal);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        // Index 2 sends "osr 3", one above the index, as index 8 sends "osr 9" in the SMU rows.
        panel.osr_box->setCurrentIndex(2);
        QCOMPARE(rates.size(), 1);
        QCOMPARE(callOf(rates).key, QStringLiteral("vsense2.osr"));
        callOf(rates).operation();
        QVERIFY(m_sim->waitForCommandCount(1));
        QCOMPARE(m_sim->commandLog(), QStringList{"vsense2 set osr 3"});

        QTest::mouseClick(panel.power_button, Qt::LeftButton);
        QCOMPARE(toggles.size(), 1);
        QCOMPARE(toggles.first().at(0).value<models::VsenseChannel*>(), &m_unit->vsense2());
        // The toggle carries the rate chosen just before the click.
        QCOMPARE(toggles.first().at(1).value<models::VsenseSettings>(), (models::VsenseSettings{true, 3}));
    }

    void readingsShowOnlyForChannelsThatAreOn()
    {
        SmuPanelView smuPanel(1);
        VsensePanelView vsensePanel(2);
        SmuChannelPresenter smu(&smuPanel, &m_unit->smu1());
        VsensePresenter vsense(&vsensePanel, &m_unit->vsense2());

        // Readings are sent while both channels are still off; the LCDs keep their dashes.
        smu.updateLcd("1.5", "V", "-12.345", "mA");
        vsense.updateLcd("3.3", "V");
        QCOMPARE(smuPanel.voltage_lcd->accessibleName(), QStringLiteral("--.---"));
        QCOMPARE(smuPanel.current_lcd->accessibleName(), QStringLiteral("--.---"));
        QCOMPARE(smuPanel.current_unit->text(), QStringLiteral("mA"));
        QCOMPARE(vsensePanel.voltage_lcd->accessibleName(), QStringLiteral("--.---"));

        // Channels are switched on through the model itself, not the panels; the next readings
        // then show, voltages padded to four decimals ("1.5" becomes "1.5000") and "-12.345" kept
        // as sent.
        m_unit->smu1().setEnabled(true);
        m_unit->vsense2().setEnabled(true);
        smu.updateLcd("1.5", "V", "-12.345", "mA");
        vsense.updateLcd("3.3", "V");
        QCOMPARE(smuPanel.voltage_lcd->accessibleName(), QStringLiteral("1.5000"));
        QCOMPARE(smuPanel.current_lcd->accessibleName(), QStringLiteral("-12.345"));
        QCOMPARE(vsensePanel.voltage_lcd->accessibleName(), QStringLiteral("3.3000"));
    }

    // Requests travel through queued connections as values.
    void requestsCrossQueuedConnections()
    {
        SmuPanelView panel(1);
        SmuChannelPresenter presenter(&panel, &m_unit->smu1());
        models::PendingCall received;
        models::SmuChannelSettings settings;
        QObject receiver;
        // A queued connection copies the arguments into an event, so PendingCall and the settings
        // must be meta-types that survive being copied as values.
        connect(
            &presenter, &SmuChannelPresenter::setting_signal, &receiver,
            [&](const models::PendingCall& call) { received = call; }, Qt::QueuedConnection);
        connect(
            &presenter, &SmuChannelPresenter::smu_toggle, &receiver,
            [&](models::SmuChannel*, const models::SmuChannelSettings& s) { settings = s; }, Qt::QueuedConnection);
        // Nothing reaches the receiver yet; QTRY_COMPARE below spins the event loop that delivers
        // the queued calls.
        panel.changeVoltage(-3.0);
        panel.toggleSmu(true);
        QTRY_COMPARE(received.key, QStringLiteral("smu1.voltage"));
        QTRY_COMPARE(settings.enabled, true);
        // The copied operation still sends its command, formatted as "-3.0".
        received.operation();
        QVERIFY(m_sim->waitForCommandCount(1));
        QCOMPARE(m_sim->commandLog(), QStringList{"smu1 set voltage -3.0"});
    }
};

QTEST_MAIN(TestChannelPresenters)
#include "test_channel_presenters.moc"
