// The unit model against a recording connection: the connection rule, construction, the
// board-code table, the unit-level settings by firmware, getProperties and disconnect.
#include "models/BoardType.h"
#include "models/ConnectionRule.h"
#include "models/KelvraSMU.h"
#include "models/RunRecorder.h"
#include "support/TestHelpers.h"
#include "util/Failures.h"
#include "vantorix/CommandRecorder.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using models::KelvraSMU;
using vantorix::CommandRecorder;

namespace {

// Builds the text a unit sends for "serial": a vantorix::SerialNumber with a fixed board number,
// week and product and the given year and model, printed as upper-case hexadecimal and ended by a
// newline. The year and model decide the board type the unit reports, as boardCodes shows.
QString serialText(int year, int model)
{
    const vantorix::SerialNumber serial{.board_number = 1234, .week = 20, .year = year, .model = model, .product = 2};
    return QString::number(serial.value(), 16).toUpper() + QLatin1Char('\n');
}

using testhelpers::failureMessage;

// Wraps a failure object into a callable that throws a copy of it each time it runs, for use with
// failCommand and failOpening.
std::function<void()> raising(auto failure)
{
    return [failure] { throw failure; };
}

// The six commands construction sends, in this order: the versions, the serial, then the enabled
// state of each of the four channels.
const QStringList constructionCommands{
    "version", "serial", "smu1 get enabled", "smu2 get enabled", "vsense1 get enabled", "vsense2 get enabled"};

// A recorder scripted as a working unit with every channel off.
std::shared_ptr<CommandRecorder> scriptedUnit(const QString& firmware = QStringLiteral("2.4.1"),
                                              const QString& serial = serialText(65, 5))
{
    // Replies only to the construction commands; the version reply pairs hardware 1.2.0 with the
    // given firmware, and the default serial, year 65 and model 5, gives a full board.
    auto recorder = std::make_shared<CommandRecorder>();
    recorder->setReply("version", "1.2.0," + firmware + "\n");
    recorder->setReply("serial", serial);
    for (const char* channel : {"smu1", "smu2", "vsense1", "vsense2"}) {
        recorder->setReply(QLatin1String(channel) + QLatin1String(" get enabled"), "0\n");
    }
    return recorder;
}

// Constructs the unit and then clears the recorded commands and the open and close counts, so a
// test sees only what it sends after construction.
std::unique_ptr<KelvraSMU> connectTo(const std::shared_ptr<CommandRecorder>& recorder,
                                     const QString& address = QStringLiteral("COM3"))
{
    auto unit = std::make_unique<KelvraSMU>(address, recorder->factory());
    recorder->clearRecord();
    return unit;
}

}  // namespace

class TestKelvraSmu : public QObject {
    Q_OBJECT

private slots:
    // An address starting with COM in any case and followed only by digits, or starting with
    // /dev/, is a serial port and gets port 0; the other rows, host names containing "com"
    // included, get port 8888.
    void connectionRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("COM7") << "COM7" << 0;
        QTest::newRow("com12") << "com12" << 0;
        QTest::newRow("mixed case") << "cOm3" << 0;
        QTest::newRow("ttyACM") << "/dev/ttyACM0" << 0;
        QTest::newRow("macOS modem") << "/dev/tty.usbmodem1" << 0;
        QTest::newRow("pty") << "/dev/pts/4" << 0;
        QTest::newRow("IPv4") << "192.168.1.40" << 8888;
        QTest::newRow("loopback") << "127.0.0.30" << 8888;
        QTest::newRow("dev not at the start") << "host/dev/x" << 8888;
        QTest::newRow("host name with com") << "smu.company.com" << 8888;
        QTest::newRow("host name starting com") << "com-lab-7" << 8888;
        QTest::newRow("COM without digits") << "COM" << 8888;
        QTest::newRow("COM with more after the digits") << "COM3x" << 8888;
    }
    void connectionRule()
    {
        QFETCH(QString, address);
        QFETCH(int, port);
        QCOMPARE(models::connectionFor(address), (vantorix::ConnectionTuple{address, port}));

        auto recorder = scriptedUnit();
        const KelvraSMU unit(address, recorder->factory());
        QCOMPARE(unit.address(), address);
        QCOMPARE(unit.connection(), (vantorix::ConnectionTuple{address, port}));
        // The unit and its channels share the one connection tuple.
        const QList<vantorix::ConnectionTuple> opened = recorder->openedConnections();
        // Six openings, one per construction command; each opens its own connection with the same
        // tuple.
        QCOMPARE(opened.size(), 6);
        for (const vantorix::ConnectionTuple& tuple : opened) {
            QCOMPARE(tuple, (vantorix::ConnectionTuple{address, port}));
        }
    }

    void constructionSendsSixCommands()
    {
        auto recorder = scriptedUnit();
        // Only smu2 and vsense1 answer "1", which shows that the four enabled states are read
        // separately.
        recorder->setReply("smu2 get enabled", "1\n");
        recorder->setReply("vsense1 get enabled", "1\n");
        const KelvraSMU unit("COM3", recorder->factory());
        QCOMPARE(recorder->commands(), constructionCommands);
        // Each command opens and closes a connection of its own.
        QCOMPARE(recorder->openCount(), 6);
        QCOMPARE(recorder->closeCount(), 6);
        QCOMPARE(unit.hardware(), util::Version::parse("1.2.0"));
        QCOMPARE(unit.firmware(), util::Version::parse("2.4.1"));
        QCOMPARE(unit.boardType(), QStringLiteral("full"));
        QCOMPARE(unit.smu1().enabled(), false);
        QCOMPARE(unit.smu2().enabled(), true);
        QCOMPARE(unit.vsense1().enabled(), true);
        QCOMPARE(unit.vsense2().enabled(), false);
    }

    void versionsWithBlanksParse()
    {
        auto recorder = scriptedUnit();
        // Blanks around each part and a leading "v" on the firmware still parse as versions.
        recorder->setReply("version", " 1.2.0 , v2.3.9 \n");
        KelvraSMU unit("COM3", recorder->factory());
        QCOMPARE(unit.hardware(), util::Version::parse("1.2.0"));
        QCOMPARE(unit.firmware(), util::Version::parse("2.3.9"));
        // The texts themselves come back as the unit sent them.
        QCOMPARE(unit.getVersions(), std::make_pair(QStringLiteral(" 1.2.0 "), QStringLiteral(" v2.3.9 ")));
    }

    void badVersionRepliesFailConstruction_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("one part") << "1.2.0\n";
        QTest::newRow("three parts") << "1.2.0,2.4.1,3\n";
        QTest::newRow("not versions") << "abc,def\n";
        QTest::newRow("firmware not a version") << "1.2.0,\n";
        QTest::newRow("empty (serial time-out)") << "";
        QTest::newRow("a number") << "3\n";
    }
    void badVersionRepliesFailConstruction()
    {
        QFETCH(QString, reply);
        auto recorder = scriptedUnit();
        recorder->setReply("version", reply);
        // The message names the address, COM3 here.
        const QString message = failureMessage<util::BadArgument>([&] { KelvraSMU("COM3", recorder->factory()); });
        QVERIFY2(message.contains(QLatin1String("COM3")), qPrintable(message));
        // Construction stops after the version reply, and the connection opened for it is still
        // closed.
        QCOMPARE(recorder->commands(), QStringList({"version"}));
        QCOMPARE(recorder->closeCount(), 1);
    }

    void badSerialRepliesFailConstruction_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("not hexadecimal") << "12XZ\n";
        QTest::newRow("empty (serial time-out)") << "";
    }
    void badSerialRepliesFailConstruction()
    {
        QFETCH(QString, reply);
        auto recorder = scriptedUnit("2.4.1", reply);
        // A serial reply that is not hexadecimal, or is empty, throws util::NumberConversionError
        // after the version and serial exchanges, before any channel is read.
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, KelvraSMU("COM3", recorder->factory()));
        QCOMPARE(recorder->commands(), QStringList({"version", "serial"}));
    }

    // A util::SerialPortError on the version command is absorbed: both versions fall back to 1.0.0
    // and construction goes on with the other five commands.
    void versionFallbackOnSerialPortFailure()
    {
        auto recorder = scriptedUnit();
        recorder->failCommand("version", raising(util::SerialPortError("write timed out")));
        KelvraSMU unit("COM3", recorder->factory());
        QCOMPARE(recorder->commands(), constructionCommands);
        QCOMPARE(unit.hardware(), util::Version::parse("1.0.0"));
        QCOMPARE(unit.firmware(), util::Version::parse("1.0.0"));
        QCOMPARE(unit.getVersions(), std::make_pair(QStringLiteral("1.0.0"), QStringLiteral("1.0.0")));
        // The fallback firmware is older than the fan mode commands.
        recorder->clearRecord();
        unit.setFanMode(true);
        QCOMPARE(recorder->commands(), QStringList({"set fan True"}));
    }

    // A util::SerialPortError thrown while opening the connection is not absorbed as it is on the
    // version command; it ends construction.
    void unreachablePortStillFailsConstruction()
    {
        auto recorder = scriptedUnit();
        recorder->failOpening(raising(util::SerialPortError("could not open port COM3")));
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, KelvraSMU("COM3", recorder->factory()));
    }

    void connectionFailureOnVersionIsNotHidden()
    {
        auto recorder = scriptedUnit();
        recorder->failOpening(raising(util::ConnectionError("connection refused")));
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, KelvraSMU("192.168.1.40", recorder->factory()));
        // Opening failed, so no connection counts as opened.
        QCOMPARE(recorder->openCount(), 0);
    }

    void boardCodes_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("boardType");
        // Per the rows: years 65 and 72 give full and 66 and 74 give half whatever the model; for
        // year 70 a model below 100 gives full and 100 or more gives half; year 67 with model 5
        // gives full.
        QTest::newRow("65 full") << 65 << 150 << "full";
        QTest::newRow("72 full whatever the model") << 72 << 200 << "full";
        QTest::newRow("66 half") << 66 << 5 << "half";
        QTest::newRow("74 half") << 74 << 0 << "half";
        QTest::newRow("70, model 150 half") << 70 << 150 << "half";
        QTest::newRow("70, model 99 full") << 70 << 99 << "full";
        QTest::newRow("70, model 100 half") << 70 << 100 << "half";
        QTest::newRow("67 by model") << 67 << 5 << "full";
    }
    void boardCodes()
    {
        QFETCH(int, year);
        QFETCH(int, model);
        QFETCH(QString, boardType);
        // The board type is checked twice: straight from year and model, then through a unit
        // constructed with that serial.
        QCOMPARE(models::boardTypeFor({.year = year, .model = model}), boardType);
        auto recorder = scriptedUnit("2.4.1", serialText(year, model));
        const KelvraSMU unit("COM3", recorder->factory());
        QCOMPARE(unit.boardType(), boardType);
    }

    // A half board still reads all four channels at construction and returns smu2 by number.
    void halfBoardStillHasFourChannels()
    {
        auto recorder = scriptedUnit("2.4.1", serialText(66, 5));
        KelvraSMU unit("COM3", recorder->factory());
        QCOMPARE(recorder->commands(), constructionCommands);
        QCOMPARE(unit.boardType(), QStringLiteral("half"));
        QVERIFY(unit.getSmuChannel(2) != nullptr);
    }

    void channelsByNumber()
    {
        auto recorder = scriptedUnit();
        KelvraSMU unit("COM3", recorder->factory());
        QCOMPARE(unit.getSmuChannel(1), &unit.smu1());
        QCOMPARE(unit.getSmuChannel(2), &unit.smu2());
        // 0, 3 and -1 return nullptr; 1 and 2 return the unit's own channel objects.
        QCOMPARE(unit.getSmuChannel(0), nullptr);
        QCOMPARE(unit.getSmuChannel(3), nullptr);
        QCOMPARE(unit.getVsenseChannel(1), &unit.vsense1());
        QCOMPARE(unit.getVsenseChannel(2), &unit.vsense2());
        QCOMPARE(unit.getVsenseChannel(-1), nullptr);
        QCOMPARE(unit.smu2().smuNumber(), QStringLiteral("smu2"));
        QCOMPARE(unit.vsense1().vsNumber(), QStringLiteral("vsense1"));
    }

    void fanCommandsByFirmware_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        // Firmware 2.4.0 and later reads "get fan mode" and writes 2 for on; 2.10.0 is compared
        // part by part, not as text, so it counts as later.
        QTest::newRow("2.4.0") << "2.4.0"
                               << "get fan mode"
                               << "set fan mode 2"
                               << "set fan mode False";
        QTest::newRow("2.10.0") << "2.10.0"
                                << "get fan mode"
                                << "set fan mode 2"
                                << "set fan mode False";
        QTest::newRow("2.3.9") << "2.3.9"
                               << "get fan"
                               << "set fan True"
                               << "set fan False";
        // A pre-release 2.4.0rc1 orders before 2.4.0 and so gets the older "fan" commands with
        // True and False.
        QTest::newRow("2.4.0rc1 is before 2.4.0") << "2.4.0rc1"
                                                  << "get fan"
                                                  << "set fan True"
                                                  << "set fan False";
    }
    void fanCommandsByFirmware()
    {
        QFETCH(QString, firmware);
        QFETCH(QString, read);
        QFETCH(QString, on);
        QFETCH(QString, off);
        auto recorder = scriptedUnit(firmware);
        auto unit = connectTo(recorder);
        // The reply is scripted on whichever read command this firmware uses, so the first
        // recorded command shows which one was sent.
        recorder->setReply(read, "1\n");
        QCOMPARE(unit->fanMode(), true);
        unit->setFanMode(true);
        unit->setFanMode(false);
        QCOMPARE(recorder->commands(), QStringList({read, on, off}));
    }

    void fanModeReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("on");
        QTest::newRow("automatic (2)") << "2\n" << true;
        QTest::newRow("on") << "1\n" << true;
        QTest::newRow("off") << "0\n" << false;
        // The reply is truncated to an integer, so 0.7 reads as off; automatic mode 2 and 1 both
        // read as on.
        QTest::newRow("fraction truncated") << "0.7\n" << false;
    }
    void fanModeReply()
    {
        QFETCH(QString, reply);
        QFETCH(bool, on);
        auto recorder = scriptedUnit();
        auto unit = connectTo(recorder);
        recorder->setReply("get fan mode", reply);
        QCOMPARE(unit->fanMode(), on);
    }

    void unansweredUnitReads()
    {
        auto recorder = scriptedUnit();
        auto unit = connectTo(recorder);
        // With no replies scripted, darkMode and shutter read false and macAddress empty, while
        // fanMode throws util::NumberConversionError; each read still sends its command.
        QCOMPARE(unit->darkMode(), false);
        QCOMPARE(unit->shutter(), false);
        QCOMPARE(unit->macAddress(), QString());
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, unit->fanMode());
        QCOMPARE(recorder->commands(), QStringList({"get dark mode", "get shutter", "eth0 mac", "get fan mode"}));
    }

    void unitSettingsCommands()
    {
        auto recorder = scriptedUnit();
        auto unit = connectTo(recorder);
        recorder->setReply("get dark mode", "1\n");
        recorder->setReply("get shutter", "0\n");
        recorder->setReply("eth0 mac", "00:1a:2b:3c:4d:5e\n");
        recorder->setReply("temp read", "36.5\n");
        recorder->setReply("vork get precision", "3\n");
        unit->setDarkMode(true);
        unit->setDarkMode(false);
        unit->setShutter(true);
        unit->setPrecision(4);
        QCOMPARE(unit->darkMode(), true);
        QCOMPARE(unit->shutter(), false);
        QCOMPARE(unit->macAddress(), QStringLiteral("00:1a:2b:3c:4d:5e"));
        QCOMPARE(unit->temperature(), 36.5);
        // precision returns the raw vantorix::Reply, here the number 3.0.
        QCOMPARE(unit->precision(), vantorix::Reply(3.0));
        QCOMPARE(recorder->commands(),
                 QStringList({"set dark mode True", "set dark mode False", "set shutter True", "vork set precision 4",
                              "get dark mode", "get shutter", "eth0 mac", "temp read", "vork get precision"}));
        // Every connection opened by these nine commands was closed.
        QCOMPARE(recorder->closeCount(), recorder->openCount());
    }

    void resetWaitsThenReturnsTrue()
    {
        auto recorder = scriptedUnit();
        auto unit = connectTo(recorder);
        QCOMPARE(unit->resetWait(), std::chrono::milliseconds(5000));
        // The default wait is 5000 ms; shortening it to 60 ms keeps the test fast while still
        // showing that reset blocks at least that long before returning true.
        unit->setResetWait(std::chrono::milliseconds(60));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(unit->reset());
        QVERIFY2(timer.elapsed() >= 60, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
        QCOMPARE(recorder->commands(), QStringList({"reset"}));
    }

    void getPropertiesSendsSeventeenCommands_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("fanRead");
        QTest::newRow("fan mode firmware") << "2.4.1"
                                           << "get fan mode";
        QTest::newRow("older firmware") << "2.3.0"
                                        << "get fan";
    }
    // getProperties sends five unit reads, five reads for each SMU channel and the osr of each
    // vsense channel: 5 + 10 + 2 = 17. The enabled states and the serial are not asked again.
    void getPropertiesSendsSeventeenCommands()
    {
        QFETCH(QString, firmware);
        QFETCH(QString, fanRead);
        auto recorder = scriptedUnit(firmware, serialText(66, 5));
        recorder->setReply("smu1 get enabled", "1\n");
        auto unit = connectTo(recorder);
        recorder->setReply("version", "1.3.0,2.5.0\n");  // the second exchange's texts are the ones kept
        recorder->setReply("eth0 mac", "00:1a:2b:3c:4d:5e\n");
        recorder->setReply(fanRead, "2\n");
        recorder->setReply("get dark mode", "0\n");
        recorder->setReply("get shutter", "1\n");
        const QStringList reads{"voltage", "range", "osr", "limitv", "limiti"};
        const QStringList values{"1.5\n", "3\n", "4\n", "2.5\n", "0.002\n"};
        for (qsizetype i = 0; i < reads.size(); ++i) {
            recorder->setReply("smu1 get " + reads[i], values[i]);
            recorder->setReply("smu2 get " + reads[i], values[i]);
        }
        // Overrides smu2's voltage so the two channels' values can be told apart.
        recorder->setReply("smu2 get voltage", "-1.0\n");
        recorder->setReply("vsense1 get osr", "7\n");
        recorder->setReply("vsense2 get osr", "9\n");

        const models::SmuProperties properties = unit->getProperties();

        QStringList expected{"version", "eth0 mac", fanRead, "get dark mode", "get shutter"};
        for (const char* channel : {"smu1", "smu2"}) {
            for (const QString& read : reads) {
                expected << QLatin1String(channel) + QLatin1String(" get ") + read;
            }
        }
        expected << "vsense1 get osr"
                 << "vsense2 get osr";
        QCOMPARE(expected.size(), 17);
        QCOMPARE(recorder->commands(), expected);
        QCOMPARE(recorder->closeCount(), 17);

        QCOMPARE(properties.board_type, QStringLiteral("half"));
        // Hardware and firmware in the properties are the texts of this second version reply, not
        // the versions parsed at construction.
        QCOMPARE(properties.smu_info.hardware, QStringLiteral("1.3.0"));
        QCOMPARE(properties.smu_info.firmware, QStringLiteral("2.5.0"));
        QCOMPARE(properties.smu_info.mac_address, QStringLiteral("00:1a:2b:3c:4d:5e"));
        // The fan reply 2 counts as on.
        QCOMPARE(properties.unit_settings.fan_mode, true);
        QCOMPARE(properties.unit_settings.dark_mode, false);
        QCOMPARE(properties.unit_settings.shutter, true);
        // smu1.enabled comes from the construction reply "1", since getProperties does not read
        // enabled states; vsense2 stays off for the same reason.
        QCOMPARE(properties.smu1.enabled, true);
        QCOMPARE(properties.smu1.voltage, 1.5);
        QCOMPARE(properties.smu1.i_range, 3);
        QCOMPARE(properties.smu1.osr, 4);
        QCOMPARE(properties.smu1.v_limit, 2.5);
        QCOMPARE(properties.smu1.i_limit, 0.002);
        QCOMPARE(properties.smu2.enabled, false);
        QCOMPARE(properties.smu2.voltage, -1.0);
        QCOMPARE(properties.vs1.osr, 7);
        QCOMPARE(properties.vs2.osr, 9);
        QCOMPARE(properties.vs2.enabled, false);
        // The unit's own versions stay those read at construction.
        QCOMPARE(unit->firmware(), util::Version::parse(firmware));
        // Named as every front end names it, and the journal knows what was read.
        QCOMPARE(properties.smu_info.serial_number, QStringLiteral("R4417-1234"));
        // The journal keys values as channel name and setting joined by a dot, with unit-level
        // settings under "unit".
        const models::SettingValues known = unit->journal().values();
        QCOMPARE(known.value("smu1.voltage").toDouble(), 1.5);
        QCOMPARE(known.value("smu1.i_range").toInt(), 3);
        QCOMPARE(known.value("smu2.voltage").toDouble(), -1.0);
        QCOMPARE(known.value("vsense2.osr").toInt(), 9);
        QCOMPARE(known.value("smu1.enabled").toBool(), true);
        QCOMPARE(known.value("unit.fan_mode").toBool(), true);
        // identityOf combines the serial name, MAC address, address and port; the port is 0
        // because COM3 is a serial address.
        const models::UnitIdentity identity = models::identityOf(*unit);
        QCOMPARE(identity.serial_number, QStringLiteral("R4417-1234"));
        QCOMPARE(identity.mac_address, QStringLiteral("00:1a:2b:3c:4d:5e"));
        QCOMPARE(identity.address, QStringLiteral("COM3"));
        QCOMPARE(identity.port, 0);
    }

    // A context file reads only what nobody has read or written yet.
    void completeContextAsksOnlyForWhatIsNotKnown()
    {
        auto recorder = scriptedUnit();
        recorder->setReply("eth0 mac", "00:1a:2b:3c:4d:5e\n");
        for (const char* read : {"voltage", "range", "osr", "limitv", "limiti"}) {
            recorder->setReply(QStringLiteral("smu1 get ") + QLatin1String(read), "1\n");
        }
        recorder->setReply("vsense1 get osr", "5\n");
        auto unit = connectTo(recorder);
        // The first call asks for the MAC address and the settings of the named channels, but not
        // their enabled state, the versions or the serial, which construction already read.
        models::completeContext(*unit, {QStringLiteral("smu1"), QStringLiteral("vsense1")});
        QCOMPARE(recorder->commands(), (QStringList{"eth0 mac", "smu1 get voltage", "smu1 get range", "smu1 get osr",
                                                    "smu1 get limitv", "smu1 get limiti", "vsense1 get osr"}));
        recorder->clearRecord();
        models::completeContext(*unit, {QStringLiteral("smu1"), QStringLiteral("vsense1")});
        // Everything is now known to the journal, so a second call sends nothing.
        QCOMPARE(recorder->commands(), QStringList{});
    }

    // What a sweep measured with: the first value it gave each setting, with the outputs
    // on, though a loop switched them off as it handed the unit over and the sweep switches
    // them off at its end.
    void aSweepsRecordHoldsWhatItBeganWith()
    {
        auto recorder = scriptedUnit();
        recorder->setReply("smu1 get enabled", "1\n");
        auto unit = connectTo(recorder);
        // Set before the recorder exists, yet the record still shows this limit as 4.0.
        unit->smu1().setVoltageLimit(4.0);
        models::SweepRecorder sweep(*unit, models::IVCurveSettings{});
        // Switching off here does not change the recorded enabled state, which stays true.
        unit->smu1().setEnabled(false);
        unit->smu1().setIRange(2);
        unit->smu1().setOsr(3);
        // The first values given after recording starts are kept: voltage -0.5, range 2 and osr 3;
        // the later 0.0, 0.5 and range 3 are not.
        unit->smu1().setVoltage(-0.5);
        unit->smu1().setEnabled(true);
        unit->smu1().setVoltage(0.0);
        unit->smu1().setIRange(3);
        unit->smu1().setVoltage(0.5);
        unit->smu1().setEnabled(false);
        unit->smu1().setVoltage(0.0);
        sweep.finish();
        // A change after finish does not reach the record.
        unit->smu1().setVoltage(9.0);
        const models::SweepRecord record = sweep.record();
        QVERIFY(record.end_ms >= record.start_ms);
        QCOMPARE(record.settings.value("smu1.enabled").toBool(), true);
        QCOMPARE(record.settings.value("smu1.voltage").toDouble(), -0.5);
        QCOMPARE(record.settings.value("smu1.i_range").toInt(), 2);
        // The record also holds a full-scale current and a current limit for range 2, which no
        // command in this test set.
        QCOMPARE(record.settings.value("smu1.full_scale_current").toDouble(), 0.02);
        QCOMPARE(record.settings.value("smu1.i_limit").toDouble(), 0.0225);
        QCOMPARE(record.settings.value("smu1.osr").toInt(), 3);
        QCOMPARE(record.settings.value("smu1.v_limit").toDouble(), 4.0);
        QCOMPARE(record.unit.serial_number, QStringLiteral("R4417-1234"));
    }

    void getPropertiesUsesVersionFallback()
    {
        auto recorder = scriptedUnit();
        auto unit = connectTo(recorder);
        // The version command now fails inside getProperties: the properties carry the 1.0.0
        // fallback texts, and the failed command still counts among the 17.
        recorder->failCommand("version", raising(util::SerialPortError("write timed out")));
        for (const char* read :
             {"get fan mode", "get dark mode", "get shutter", "smu1 get voltage", "smu1 get range", "smu1 get osr",
              "smu1 get limitv", "smu1 get limiti", "smu2 get voltage", "smu2 get range", "smu2 get osr",
              "smu2 get limitv", "smu2 get limiti", "vsense1 get osr", "vsense2 get osr"}) {
            recorder->setReply(QLatin1String(read), "1\n");
        }
        const models::SmuProperties properties = unit->getProperties();
        QCOMPARE(properties.smu_info.hardware, QStringLiteral("1.0.0"));
        QCOMPARE(properties.smu_info.firmware, QStringLiteral("1.0.0"));
        QCOMPARE(recorder->commands().size(), 17);
    }

    // disconnect switches off each SMU channel that construction read as enabled and, in every
    // row, sends switch-off to both vsense channels. Both SMU channels then report disabled.
    void disconnect_data()
    {
        QTest::addColumn<QString>("smu1Enabled");
        QTest::addColumn<QString>("smu2Enabled");
        QTest::addColumn<QStringList>("commands");
        const QStringList vsense{"vsense1 set enabled False", "vsense2 set enabled False"};
        QTest::newRow("all off already") << "0\n"
                                         << "0\n"
                                         << vsense;
        QTest::newRow("smu2 on") << "0\n"
                                 << "1\n"
                                 << (QStringList{"smu2 set enabled False"} + vsense);
        QTest::newRow("both on") << "1\n"
                                 << "1\n"
                                 << (QStringList{"smu1 set enabled False", "smu2 set enabled False"} + vsense);
    }
    void disconnect()
    {
        QFETCH(QString, smu1Enabled);
        QFETCH(QString, smu2Enabled);
        QFETCH(QStringList, commands);
        auto recorder = scriptedUnit();
        recorder->setReply("smu1 get enabled", smu1Enabled);
        recorder->setReply("smu2 get enabled", smu2Enabled);
        auto unit = connectTo(recorder);
        QVERIFY(unit->disconnect());
        QCOMPARE(recorder->commands(), commands);
        QVERIFY(!unit->smu1().enabled());
        QVERIFY(!unit->smu2().enabled());
    }
};

QTEST_GUILESS_MAIN(TestKelvraSmu)
#include "test_kelvra_smu.moc"
