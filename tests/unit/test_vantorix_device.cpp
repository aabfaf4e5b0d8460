/*
 * Tests the Device command chain against a CommandRecorder, whose connection records each line
 * sent and answers from scripted replies. Indexing a Device with words builds up a selection, and
 * calling it sends the words and arguments as one line, so most tests check the recorded commands
 * and that the selection is empty afterwards. Other tests cover how replies are formatted,
 * failures on the connection, replies delivered to a callback on another thread, and duplicates
 * that keep a prefix. The rest cover serial decoding, the recorder's own counts and the log level
 * read from text.
 */
#include "util/Failures.h"
#include "vantorix/CommandRecorder.h"
#include "vantorix/Device.h"
#include "vantorix/Logging.h"
#include "vantorix/RecordingConnection.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <future>
#include <thread>

using vantorix::Array;
using vantorix::Device;
using vantorix::Matrix;
using vantorix::Reply;

namespace {

// A device on a recording connection, and the recorder that sees what it sends.
struct RecordedDevice {
    // Declared before the device on purpose: members are built in declaration order, and the
    // device is made by this recorder's factory.
    std::shared_ptr<vantorix::CommandRecorder> recorder = std::make_shared<vantorix::CommandRecorder>();
    // The factory records the connection tuple it is given and returns a device whose writes and
    // reads go through the recorder.
    std::unique_ptr<Device> device = recorder->factory()(vantorix::ConnectionTuple{QStringLiteral("127.0.0.1"), 8888});
};

}  // namespace

// QTest runs each private slot as a test; a slot ending in _data supplies rows that QFETCH reads
// in the slot of the same name.
class TestVantorixDevice : public QObject {
    Q_OBJECT

private slots:
    // Shows how arguments are written. 0.0001 stays in fixed notation but 0.00001 becomes "1e-05".
    // A zero double keeps ".0", booleans are written True/False, and a text argument goes out as
    // it is, blanks included.
    void invocationsSendExactTexts()
    {
        struct Case {
            const char* name;
            std::function<void(Device&)> invoke;
            QString text;
        };
        // Each case holds a name for the failure message, the invocation to run and the exact line
        // expected.
        const std::vector<Case> cases{
            {"chain without arguments", [](Device& d) { d["smu1"]["get"]["voltage"](); }, "smu1 get voltage"},
            {"double", [](Device& d) { d["smu1"]["set"]["voltage"](1.5, vantorix::noReply); }, "smu1 set voltage 1.5"},
            {"zero", [](Device& d) { d["smu1"]["set"]["voltage"](0.0, vantorix::noReply); }, "smu1 set voltage 0.0"},
            {"small fixed", [](Device& d) { d["smu1"]["set"]["limiti"](0.000225); }, "smu1 set limiti 0.000225"},
            {"exponent", [](Device& d) { d["smu1"]["set"]["limiti"](2.25e-05); }, "smu1 set limiti 2.25e-05"},
            {"lower bound", [](Device& d) { d["x"](0.0001); }, "x 0.0001"},
            {"below bound", [](Device& d) { d["x"](0.00001); }, "x 1e-05"},
            {"integer", [](Device& d) { d["smu1"]["set"]["range"](3); }, "smu1 set range 3"},
            {"negative integer", [](Device& d) { d["x"](-12LL); }, "x -12"},
            {"false", [](Device& d) { d["set"]["shutter"](false); }, "set shutter False"},
            {"true", [](Device& d) { d["set"]["dark"]["mode"](true); }, "set dark mode True"},
            {"words by index", [](Device& d) { d["smu"][2]["measure"](); }, "smu 2 measure"},
            {"text argument as is", [](Device& d) { d["eth0"](QStringLiteral("a b")); }, "eth0 a b"},
            {"several arguments", [](Device& d) { d["a"](1, 2.5, true, "w"); }, "a 1 2.5 True w"},
            {"one word", [](Device& d) { d["version"](); }, "version"},
            {"arguments only", [](Device& d) { d(QStringLiteral("reset"), vantorix::noReply); }, "reset"},
            {"vector form", [](Device& d) { d["smu1"]["oneshot"].invoke({0.5}); }, "smu1 oneshot 0.5"},
        };
        // A fresh RecordedDevice per case, so the recorder holds only that case's line and no
        // selection carries over from an earlier case.
        for (const Case& c : cases) {
            RecordedDevice recorded;
            c.invoke(*recorded.device);
            QCOMPARE(recorded.recorder->commands(), QStringList{c.text});
            // Every invocation form, including the direct call with only arguments and invoke with
            // a vector, must clear the chained words.
            QVERIFY2(recorded.device->currentSelection().empty(), c.name);
        }
        // "smu1 set voltage 1.5" has 4+1+3+1+7+1+3 = 20 characters, so the recorded command
        // carries no terminator or padding.
        RecordedDevice recorded;
        (*recorded.device)["smu1"]["set"]["voltage"](1.5, vantorix::noReply);
        QCOMPARE(recorded.recorder->commands().front().toUtf8().size(), 20);
    }

    // A string literal could also convert to bool through the pointer, so this checks that "True"
    // is kept as QString text.
    void stringLiteralsAreText()
    {
        QVERIFY(std::holds_alternative<QString>(vantorix::Argument("True").value()));
        QCOMPARE(vantorix::Argument(true).text(), QStringLiteral("True"));
        QCOMPARE(vantorix::Argument(7u).text(), QStringLiteral("7"));
        QCOMPARE(vantorix::Argument(1.5f).text(), QStringLiteral("1.5"));
    }

    // Indexing only appends to currentSelection and sends nothing. The call on "range" then uses
    // the two earlier words plus its own.
    void chainingKeepsWordsUntilInvoked()
    {
        RecordedDevice recorded;
        Device& device = *recorded.device;
        device["smu1"]["get"];
        QCOMPARE(device.currentSelection().size(), size_t{2});
        QVERIFY(recorded.recorder->commands().isEmpty());
        device["range"]();
        QCOMPARE(recorded.recorder->commands(), QStringList{"smu1 get range"});
        QVERIFY(device.currentSelection().empty());
    }

    // The default format picks the form from the reply. "[1.5,0.002]" gives a one-row Matrix,
    // "[0.75]" gives an Array and "2" gives a number that integer() reads. Text with commas stays
    // text with its newline removed.
    void repliesAreFormatted()
    {
        RecordedDevice recorded;
        Device& device = *recorded.device;
        recorded.recorder->setReply(QStringLiteral("smu1 measure"), QStringLiteral("[1.5,0.002]\n"));
        recorded.recorder->setReply(QStringLiteral("vsense2 measure"), QStringLiteral("[0.75]\n"));
        recorded.recorder->setReply(QStringLiteral("smu1 get range"), QStringLiteral("2\n"));
        recorded.recorder->setReply(QStringLiteral("version"), QStringLiteral("1.2.0,2.4.1\n"));
        QCOMPARE(device["smu1"]["measure"](), Reply(Matrix{{1.5, 0.002}}));
        QCOMPARE(device["vsense2"]["measure"]().array(), Array{0.75});
        QCOMPARE(device["smu1"]["get"]["range"]().integer(), 2);
        QCOMPARE(device["version"]().text(), QStringLiteral("1.2.0,2.4.1"));
        // rawFormat and an unknown format name both return the reply unchanged, trailing newline
        // included.
        QCOMPARE(device["version"](vantorix::rawFormat), Reply("1.2.0,2.4.1\n"));
        QCOMPARE(device["version"](vantorix::Options{.format = QStringLiteral("unknown")}), Reply("1.2.0,2.4.1\n"));
        QCOMPARE(device["smu1"]["get"]["range"](vantorix::Options{.format = QStringLiteral("number")}), Reply(2.0));
        // Forcing "number" on text fails instead of falling back to text.
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError,
                                 device["version"](vantorix::Options{.format = QStringLiteral("number")}));
        // A query that gets nothing reads as empty text, as after a serial time-out.
        QCOMPARE(device["smu1"]["get"]["error"](), Reply(""));
    }

    // A call with noReply returns empty text without reading from the connection.
    void setCommandsReadNoReply()
    {
        RecordedDevice recorded;
        Device& device = *recorded.device;
        // queueReply answers once, unlike setReply, which keeps answering;
        // recorderScriptsAndCounts shows both.
        recorded.recorder->queueReply(QStringLiteral("smu1 set enabled True"), QStringLiteral("ok\n"));
        QCOMPARE(device["smu1"]["set"]["enabled"](true, vantorix::noReply), Reply(""));
        // The scripted reply is still there: nothing was read.
        QCOMPARE(device["smu1"]["set"]["enabled"](true), Reply("ok"));
    }

    // Covers the accessors. Empty text is not a number, and 1e300 does not fit an integer. A
    // number asked for text and text asked for a matrix are type errors. integer() cuts toward
    // zero, so -2.7 gives -2.
    void replyAccessorsSayWhatTheReplyIs()
    {
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, Reply("").number());
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, Reply(1e300).integer());
        QVERIFY_THROWS_EXCEPTION(util::TypeError, Reply(2.0).text());
        QVERIFY_THROWS_EXCEPTION(util::TypeError, Reply("x").matrix());
        QCOMPARE(Reply(-2.7).integer(), -2);
        // truthValue is false for no reply, empty text and zero, and true otherwise.
        QVERIFY(!Reply().truthValue());
        QVERIFY(!Reply("").truthValue());
        QVERIFY(!Reply(0.0).truthValue());
        QVERIFY(Reply(2.0).truthValue());
        QVERIFY(Reply("x").truthValue());
        // toString prints a matrix with brackets and ", " separators, and text items in single
        // quotes.
        QCOMPARE(Reply(Matrix{{1.5, 0.002}}).toString(), QStringLiteral("[[1.5, 0.002]]"));
        QCOMPARE(Reply(QStringList{"a", "b"}).toString(), QStringLiteral("['a', 'b']"));
    }

    // After the scripted exception the device must not be left in progress with stale words.
    // Otherwise the next line would not be sent as "version" alone.
    void aFailedExchangeStartsTheNextCommandAfresh()
    {
        RecordedDevice recorded;
        Device& device = *recorded.device;
        recorded.recorder->failCommand(QStringLiteral("smu1 measure"),
                                       [] { throw util::ConnectionError(QStringLiteral("Connection reset")); });
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, device["smu1"]["measure"]());
        QVERIFY(!device.inProgress());
        QVERIFY(device.currentSelection().empty());
        device["version"]();
        QCOMPARE(recorded.recorder->commands(), (QStringList{"smu1 measure", "version"}));
    }

    // A default Device has no connection: each exchange logs a critical message and gives no
    // reply. ignoreMessage must come before the call that logs, or QTest would report the message.
    void aDeviceWithoutConnectionLogsAndAnswersNothing()
    {
        Device device;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("smu1 measure.*no open connections")));
        // The logged message names the command that could not be sent.
        QVERIFY(device["smu1"]["measure"]().isNone());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no open connections")));
        QCOMPARE(device.command(QStringLiteral("version"), true), std::optional<QString>());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no open connections")));
        // serial() has no reply to decode, so it fails as a number conversion.
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, device.serial());
        // An empty address and port 0: no connection either.
        QVERIFY(Device(QString(), 0).connection() == nullptr);
    }

    // The base Connection only logs a critical message naming the operation; read gives an empty
    // QString.
    void theBaseConnectionNamesTheMissingOperation()
    {
        vantorix::Connection bare;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Connection.read")));
        QCOMPARE(bare.read(true), QString());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Connection.write")));
        bare.write(QStringLiteral("x"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Connection.close")));
        bare.close();
    }

    // command() is the exchange without formatting. With true and no format, the reply comes back
    // exactly as read, newline included.
    void commandIsTheRawExchange()
    {
        RecordedDevice recorded;
        recorded.recorder->setReply(QStringLiteral("product id"), QStringLiteral("V-610\n"));
        QCOMPARE(recorded.device->command(QStringLiteral("product id"), true, std::nullopt),
                 std::optional<QString>(QStringLiteral("V-610\n")));
        // With defaults nothing is read, and the result is an empty string, not an empty optional.
        QCOMPARE(recorded.device->command(QStringLiteral("product id")), std::optional<QString>(QString()));
        QCOMPARE(recorded.recorder->commands().size(), 2);
    }

    // Each serial() call sends its own "serial" command. The first queued reply decodes, the
    // second is not hexadecimal, and the third call gets no reply at all.
    void serialDecodesAndAsksEveryTime()
    {
        RecordedDevice recorded;
        recorded.recorder->queueReply(QStringLiteral("serial"), QStringLiteral("81521404D2\n"));
        recorded.recorder->queueReply(QStringLiteral("serial"), QStringLiteral("zz\n"));
        (*recorded.device)["smu1"];  // words chained before do not reach "serial"
        const vantorix::SerialNumber serial = recorded.device->serial();
        // The expected fields for this reply; test_vantorix_formatters checks the same reply field
        // by field.
        QCOMPARE(serial, (vantorix::SerialNumber{1234, 20, 72, 5, 2}));
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, recorded.device->serial());
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, recorded.device->serial());  // empty reply
        QCOMPARE(recorded.recorder->commands(), (QStringList{"serial", "serial", "serial"}));
    }

    // dup() moves the current words into the duplicate's prefix and empties the device's
    // selection.
    void duplicateKeepsItsPrefix()
    {
        RecordedDevice recorded;
        Device& device = *recorded.device;
        device["smu1"]["set"];
        vantorix::DeviceDuplicate smuSet = device.dup();
        QVERIFY(device.currentSelection().empty());
        // Each call on the duplicate sends prefix, its own words and arguments, then clears only
        // its own words.
        smuSet["voltage"](1.5, vantorix::noReply);
        smuSet["limitv"](2);
        // A word left on the original device does not get into the duplicate's next line.
        device["stray"];
        smuSet(true);
        QCOMPARE(recorded.recorder->commands(),
                 (QStringList{"smu1 set voltage 1.5", "smu1 set limitv 2", "smu1 set True"}));
        QVERIFY(device.currentSelection().empty());
        QVERIFY(smuSet.words().empty());
        QCOMPARE(smuSet.prefix().size(), size_t{2});
    }

    // The promise is declared outside the block so that it outlives the device, which waits for
    // its callback thread when destroyed.
    void callbackReceivesTheReplyOnAnotherThread()
    {
        std::promise<std::pair<Reply, std::thread::id>> received;
        {
            RecordedDevice recorded;
            recorded.recorder->setReply(QStringLiteral("temp read"), QStringLiteral("31.5\n"));
            // With response false and a callback set, the call returns no reply at once, and the
            // exchange finishes on another thread.
            const Reply immediate = (*recorded.device)["temp"]["read"](
                vantorix::Options{.response = false, .callback = [&received](const Reply& reply) {
                                      received.set_value({reply, std::this_thread::get_id()});
                                  }});
            QVERIFY(immediate.isNone());
            auto result = received.get_future();
            // The five-second limit makes a lost callback fail the test instead of blocking it.
            QCOMPARE(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
            const auto [reply, thread] = result.get();
            QCOMPARE(reply, Reply(31.5));  // read although response was false
            QVERIFY(thread != std::this_thread::get_id());
        }
    }

    // An exception in the background exchange is logged with its type and message, and the
    // callback is not called.
    void aFailingCallbackCommandEndsInTheLog()
    {
        bool called = false;
        {
            RecordedDevice recorded;
            recorded.recorder->failCommand(QStringLiteral("temp read"),
                                           [] { throw util::ConnectionError(QStringLiteral("gone")); });
            // Set before the call because the message is logged on the callback thread, before the
            // device's destruction ends.
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("ConnectionError: gone")));
            (*recorded.device)["temp"]["read"](
                vantorix::Options{.callback = [&called](const Reply&) { called = true; }});
        }  // the device waits for its callback thread
        QVERIFY(!called);
    }

    // One recorder serves every device its factory makes. Scripts, commands and open and close
    // counts therefore carry over from device to device.
    void recorderScriptsAndCounts()
    {
        auto recorder = std::make_shared<vantorix::CommandRecorder>();
        const vantorix::DeviceFactory factory = recorder->factory();
        // The two queued replies are used first, in order, and the standing reply answers the
        // third device.
        recorder->queueReply(QStringLiteral("smu1 oneshot 0.5"), QStringLiteral("[0.5,0.1]\n"));
        recorder->queueReply(QStringLiteral("smu1 oneshot 0.5"), QStringLiteral("[0.5,0.2]\n"));
        recorder->setReply(QStringLiteral("smu1 oneshot 0.5"), QStringLiteral("[0.5,0.3]\n"));
        QList<double> currents;
        for (int i = 0; i < 3; ++i) {
            auto device = factory({QStringLiteral("COM7"), 0});
            // Column 1 of the one-row matrix is the second value, the one the three replies differ
            // in.
            currents << (*device)["smu1"]["oneshot"](0.5).matrix().front().at(1);
            device->close();
        }
        QCOMPARE(currents, (QList<double>{0.1, 0.2, 0.3}));
        QCOMPARE(recorder->openCount(), 3);
        QCOMPARE(recorder->closeCount(), 3);
        // openedConnections keeps the tuple each open was asked for, including port 0.
        QCOMPARE(recorder->openedConnections().front(), (vantorix::ConnectionTuple{QStringLiteral("COM7"), 0}));

        // While this is set, the factory throws from opening instead of returning a device.
        recorder->failOpening([] { throw util::SerialPortError(QStringLiteral("could not open port COM7")); });
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, factory({QStringLiteral("COM7"), 0}));
        // An empty function turns the failure off again.
        recorder->failOpening({});
        auto device = factory({QStringLiteral("COM7"), 0});
        device->close();
        // A device whose connection was closed fails with ConnectionError when used.
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, (*device)["version"]());

        // clearRecord empties the commands and resets the counts.
        recorder->clearRecord();
        QVERIFY(recorder->commands().isEmpty());
        QCOMPARE(recorder->openCount(), 0);
    }

    // Matching ignores case, "error" maps to QtCriticalMsg, and unknown or empty text falls back
    // to QtWarningMsg.
    void loggerLevelComesFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::newRow("debug") << "debug" << int(QtDebugMsg);
        QTest::newRow("any case") << "INFO" << int(QtInfoMsg);
        QTest::newRow("warning") << "Warning" << int(QtWarningMsg);
        QTest::newRow("error") << "error" << int(QtCriticalMsg);
        QTest::newRow("unknown") << "verbose" << int(QtWarningMsg);
        QTest::newRow("absent") << "" << int(QtWarningMsg);
    }
    void loggerLevelComesFromTheEnvironment()
    {
        QFETCH(QString, text);
        QFETCH(int, level);
        // The enum goes through int to match the int column.
        QCOMPARE(int(vantorix::levelFromText(text)), level);
    }

    // Log filters and ignored messages depend on this category name.
    void loggerIsNamedVantorix() { QCOMPARE(QByteArray(vantorix::logger().categoryName()), QByteArray("Vantorix")); }
};

// Builds a main on QCoreApplication that runs the test class. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestVantorixDevice)
#include "test_vantorix_device.moc"
