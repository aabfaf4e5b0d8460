// The unit and channel models end to end against quillon-sim, over TCP and over a pty
// serial port; the simulator's command log shows what the unit received.
#include "models/KelvraSMU.h"
#include "support/SimProcess.h"
#include "util/Failures.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using models::KelvraSMU;

namespace {

// The commands a KelvraSMU constructor is expected to send, in this order; both the TCP and the
// serial test compare the log taken right after construction with this list, so a change in the
// order of the queries fails both.
const QStringList constructionCommands{
    "version", "serial", "smu1 get enabled", "smu2 get enabled", "vsense1 get enabled", "vsense2 get enabled"};

// What one getProperties call is expected to send: five unit-wide queries, five for each SMU
// channel and one for each vsense channel, 17 in all; the serial test appends this list to its own
// expected log.
const QStringList propertyCommands{
    "version",        "eth0 mac",        "get fan mode",    "get dark mode",   "get shutter",      "smu1 get voltage",
    "smu1 get range", "smu1 get osr",    "smu1 get limitv", "smu1 get limiti", "smu2 get voltage", "smu2 get range",
    "smu2 get osr",   "smu2 get limitv", "smu2 get limiti", "vsense1 get osr", "vsense2 get osr"};

}  // namespace

class TestSmuSim : public QObject {
    Q_OBJECT

private slots:
    void connectReadAndDisconnectOverTcp()
    {
        // Each test in this file starts its simulator on a different loopback address; the --mac
        // value is what getProperties must hand back as the MAC address further down.
        SimProcess sim("127.0.0.30", {"--no-noise", "--mac", "00:1a:2b:3c:4d:5e"});
        QVERIFY(sim.start());
        KelvraSMU unit("127.0.0.30");
        // Given a bare address, the connection is TCP on port 8888; the serial test expects port 0
        // for a device path instead.
        QCOMPARE(unit.connection(), (vantorix::ConnectionTuple{"127.0.0.30", 8888}));
        QCOMPARE(sim.commandLog(), constructionCommands);
        QCOMPARE(unit.firmware(), util::Version::parse("2.4.1"));
        QCOMPARE(unit.hardware(), util::Version::parse("1.2.0"));
        QCOMPARE(unit.boardType(), QStringLiteral("full"));

        // Emptied here so the next comparison holds only what getProperties sends.
        sim.clearCommandLog();
        const models::SmuProperties properties = unit.getProperties();
        QCOMPARE(sim.commandLog(), propertyCommands);
        // smu_info carries the versions as plain strings, while firmware() and hardware() above
        // are compared as parsed util::Version values.
        QCOMPARE(properties.smu_info.hardware, QStringLiteral("1.2.0"));
        QCOMPARE(properties.smu_info.firmware, QStringLiteral("2.4.1"));
        QCOMPARE(properties.smu_info.mac_address, QStringLiteral("00:1a:2b:3c:4d:5e"));
        QCOMPARE(properties.smu1.enabled, false);

        unit.smu2().setEnabled(true);
        // The expected log below does not contain this switch-on, so the log must be emptied once
        // it has arrived and before disconnect runs.
        QVERIFY(sim.clearCommandLogAfter("smu2 set enabled True"));
        QVERIFY(unit.disconnect());
        // Waiting for the count first keeps the comparison from racing the simulator; the expected
        // switch-offs cover smu2 and both vsense channels, with no command for smu1.
        QVERIFY(sim.waitForCommandCount(3));
        QCOMPARE(sim.commandLog(),
                 QStringList({"smu2 set enabled False", "vsense1 set enabled False", "vsense2 set enabled False"}));
    }

    void initialiseAndMeasure()
    {
        SimProcess sim("127.0.0.31", {"--no-noise", "--load-smu2", "resistor:1000"});
        QVERIFY(sim.start());
        KelvraSMU unit("127.0.0.31");
        sim.clearCommandLog();
        // The fields line up with the expected log: enabled, voltage 1.0, current range 2, osr 1,
        // voltage limit 5.0, current limit 0.02; range 2 first gets the limit 0.0225 that the log
        // pairs with it, and only then the requested 0.02.
        unit.smu2().initialise(models::SmuChannelSettings{true, 1.0, 2, 1, 5.0, 0.02});
        unit.vsense2().initialise(models::VsenseSettings{true, 3});
        QVERIFY(sim.waitForCommandCount(9));
        QCOMPARE(sim.commandLog(),
                 QStringList({"smu2 set range 2", "smu2 set limiti 0.0225", "smu2 set limiti 0.02",
                              "smu2 set limitv 5.0", "smu2 set osr 1", "smu2 set voltage 1.0", "smu2 set enabled True",
                              "vsense2 set osr 3", "vsense2 set enabled True"}));
        // 1.0 V across the resistor:1000 load on smu2 gives the expected 0.001 A (1.0 / 1000).
        const models::SmuChannelData reading = unit.smu2().measure();
        QCOMPARE(reading.voltage, 1.0);
        QCOMPARE(reading.current, 0.001);
        // vsense2 is expected to read 1.0, the voltage set on smu2.
        QCOMPARE(unit.vsense2().measure(), 1.0);
        QCOMPARE(unit.smu2().error(), false);
        const models::SmuChannelSettings settings = unit.smu2().getProperties();
        QCOMPARE(settings.i_range, 2);
        QCOMPARE(settings.i_limit, 0.02);
    }

    // Each row gives the simulated load, the range set before the walk, the voltage to walk at,
    // the range the walk must end on and every command it may send. Upward: 1.0 V across 100 Ω is
    // 0.01 A, which only fits from range 2's limit of 0.0225 up, so the walk from 5 passes 4 and 3
    // and stops at 2.
    void autoRangeWalks_data()
    {
        QTest::addColumn<QString>("load");
        QTest::addColumn<int>("startRange");
        QTest::addColumn<double>("voltage");
        QTest::addColumn<int>("endRange");
        QTest::addColumn<QStringList>("commands");
        // 0.5 V across 1000 Ω draws 0.0005 A. The logs pair range 2 with limit 0.0225, range 3
        // with 0.00225 and range 4 with 0.000225, a tenth per step; 0.0005 A fits under range 3's
        // limit but not range 4's, so the walk is expected to stop at 3 without trying 4.
        QTest::newRow("down from range 1")
            << "resistor:1000" << 1 << 0.5 << 3
            << QStringList{"smu1 oneshot 0.5", "smu1 get error",   "smu1 set range 2",        "smu1 set limiti 0.0225",
                           "smu1 oneshot 0.5", "smu1 set range 3", "smu1 set limiti 0.00225", "smu1 oneshot 0.5"};
        // On each small range the current stops at the range's limit, which is above `up`.
        QTest::newRow("up from range 5") << "resistor:100" << 5 << 1.0 << 2
                                         << QStringList{
                                                "smu1 oneshot 1.0", "smu1 set range 4", "smu1 set limiti 0.000225",
                                                "smu1 oneshot 1.0", "smu1 set range 3", "smu1 set limiti 0.00225",
                                                "smu1 oneshot 1.0", "smu1 set range 2", "smu1 set limiti 0.0225",
                                                "smu1 oneshot 1.0", "smu1 get error"};
    }
    void autoRangeWalks()
    {
        QFETCH(QString, load);
        QFETCH(int, startRange);
        QFETCH(double, voltage);
        QFETCH(int, endRange);
        QFETCH(QStringList, commands);
        SimProcess sim("127.0.0.32", {"--no-noise", "--load-smu1", load});
        QVERIFY(sim.start());
        KelvraSMU unit("127.0.0.32");
        sim.clearCommandLog();
        unit.smu1().initialise(models::SmuChannelSettings{true, 0.0, startRange, 1, 10.0, 0.225});
        unit.smu1().setIRange(startRange);
        // The seven settings of the initialisation and the range's two, before the walk.
        QVERIFY(sim.waitForCommandCount(9));
        // Emptied so the log holds only the walk, which is compared in full, command by command.
        sim.clearCommandLog();
        unit.smu1().autoRangeSetVoltage(voltage);
        QCOMPARE(sim.commandLog(), commands);
        // Both the range the channel model remembers and the one it reports must equal the row's
        // end range.
        QCOMPARE(unit.smu1().rememberedRange(), endRange);
        QCOMPARE(unit.smu1().iRange(), endRange);
    }

    void olderFirmwareHalfBoard()
    {
        SimProcess sim("127.0.0.33", {"--firmware", "2.3.9", "--board", "half"});
        QVERIFY(sim.start());
        KelvraSMU unit("127.0.0.33");
        QCOMPARE(unit.boardType(), QStringLiteral("half"));
        sim.clearCommandLog();
        unit.setFanMode(true);
        QCOMPARE(unit.fanMode(), true);
        unit.setFanMode(false);
        QCOMPARE(unit.fanMode(), false);
        // At firmware 2.3.9 on a half board the expected fan commands are 'set fan' and 'get fan',
        // not the 'get fan mode' in the property read of the full 2.4.1 unit above.
        QCOMPARE(sim.commandLog(), QStringList({"set fan True", "get fan", "set fan False", "get fan"}));
    }

    void resetThenConnectAgain()
    {
        SimProcess sim("127.0.0.34", {"--reset-time", "300"});
        QVERIFY(sim.start());
        auto unit = std::make_unique<KelvraSMU>("127.0.0.34");
        // The unit waits 600 ms, longer than the simulator's 300 ms reset time.
        unit->setResetWait(std::chrono::milliseconds(600));
        sim.clearCommandLog();
        QVERIFY(unit->reset());
        QVERIFY(sim.waitForCommandCount(1));
        QCOMPARE(sim.commandLog(), QStringList({"reset"}));
        // make_unique builds the new object, which connects, before the assignment destroys the
        // old one.
        unit = std::make_unique<KelvraSMU>("127.0.0.34");
        QCOMPARE(unit->boardType(), QStringLiteral("full"));
    }

    // The simulator's default reset keeps the unit away a moment longer than the wait: the
    // unit must still be found, and then answer a new connection.
    void resetWithTheDefaultResetTimeFindsTheUnitBack()
    {
        SimProcess sim("127.0.0.142");
        QVERIFY(sim.start());
        auto unit = std::make_unique<KelvraSMU>("127.0.0.142");
        QVERIFY(unit->reset());
        unit = std::make_unique<KelvraSMU>("127.0.0.142");
        QCOMPARE(unit->boardType(), QStringLiteral("full"));
    }

    void aUnitThatStaysAwayAfterAResetIsAConnectionFailure()
    {
        SimProcess sim("127.0.0.143", {"--reset-time", "60000"});
        QVERIFY(sim.start());
        KelvraSMU unit("127.0.0.143");
        // The simulator stays away for a minute, while the unit allows only a 50 ms wait plus a
        // 500 ms grace, so reset() itself throws ConnectionError.
        unit.setResetWait(std::chrono::milliseconds(50));
        unit.setResetGrace(std::chrono::milliseconds(500));
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, unit.reset());
    }

    void lostUnitIsAConnectionFailure()
    {
        // Six is the number of commands construction sends (constructionCommands), so the object
        // is built and the first measure finds the connection gone.
        SimProcess sim("127.0.0.36", {"--drop-after", "6"});
        QVERIFY(sim.start());
        KelvraSMU unit("127.0.0.36");
        try {
            unit.smu1().measure();
            QFAIL("a dropped connection gave a reading");
        } catch (const util::ConnectionError& failure) {
            // Only a non-empty message is required, not any wording.
            QVERIFY(!failure.message().isEmpty());
        }
    }

    void nobodyListening() { QVERIFY_THROWS_EXCEPTION(util::ConnectionError, KelvraSMU("127.0.0.39")); }

    void serialPortOnPty()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        // The simulator creates a link at this path; its target is the pty device that the unit
        // then opens.
        const QString link = directory.filePath("unit");
        SimProcess sim("127.0.0.35", {"--serial", link, "--no-noise"});
        QVERIFY(sim.start());
        const QString device = QFileInfo(link).symLinkTarget();
        QVERIFY2(device.startsWith("/dev/"), qPrintable(device));

        KelvraSMU unit(device);
        QCOMPARE(unit.connection(), (vantorix::ConnectionTuple{device, 0}));
        QCOMPARE(sim.commandLog(), constructionCommands);
        sim.clearCommandLog();
        unit.smu1().initialise(models::SmuChannelSettings{true, 1.0, 3, 2, 5.0, 0.002});
        const models::SmuChannelData reading = unit.smu1().measure();
        QCOMPARE(reading.voltage, 1.0);
        QCOMPARE(reading.current, 0.001);
        QCOMPARE(unit.getProperties().smu1.osr, 2);
        // Seven initialisation commands (range 3 paired with 0.00225 before the requested 0.002),
        // then the one measure, then the 17 commands of getProperties.
        QCOMPARE(sim.commandLog(), QStringList({"smu1 set range 3", "smu1 set limiti 0.00225", "smu1 set limiti 0.002",
                                                "smu1 set limitv 5.0", "smu1 set osr 2", "smu1 set voltage 1.0",
                                                "smu1 set enabled True", "smu1 measure"}) +
                                       propertyCommands);
    }
};

// Builds a main around a QCoreApplication with no GUI, running the slots above in declaration
// order.
QTEST_GUILESS_MAIN(TestSmuSim)
#include "test_smu_sim.moc"
