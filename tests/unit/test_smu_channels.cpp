// The channel models against a recording connection: exact command texts and sequences,
// reply handling and automatic ranging.
#include "models/SmuChannel.h"
#include "models/VsenseChannel.h"
#include "support/TestHelpers.h"
#include "util/Failures.h"
#include "vantorix/CommandRecorder.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using models::SmuChannel;
using models::SmuChannelSettings;
using models::VsenseChannel;
using models::VsenseSettings;
using vantorix::CommandRecorder;

namespace {

// The same connection tuple is handed to every channel, so each recorded open can be compared
// against it.
const vantorix::ConnectionTuple serialPort{QStringLiteral("COM3"), 0};

// The message of the failure of kind Failure that the call ends with; another kind
// passes through and fails the test.
using testhelpers::failureMessage;

// Returns a callable that throws a copy of the given failure. Because the parameter is auto, the
// lambda throws the concrete failure type, which the exception checks compare against.
std::function<void()> raising(auto failure)
{
    return [failure] { throw failure; };
}

// A recorder and a channel made on it, with the construction's command forgotten.
struct SmuFixture {
    explicit SmuFixture(int number = 1, const QString& enabledReply = QStringLiteral("0\n"))
    {
        recorder->setReply(QStringLiteral("smu%1 get enabled").arg(number), enabledReply);
        channel = std::make_unique<SmuChannel>(serialPort, number, recorder->factory());
        recorder->clearRecord();
    }
    // Default member initialisers run before the constructor body, so the recorder already exists
    // when the body sets its reply.
    std::shared_ptr<CommandRecorder> recorder = std::make_shared<CommandRecorder>();
    std::unique_ptr<SmuChannel> channel;
};

struct VsenseFixture {
    explicit VsenseFixture(int number = 1, const QString& enabledReply = QStringLiteral("0\n"))
    {
        recorder->setReply(QStringLiteral("vsense%1 get enabled").arg(number), enabledReply);
        channel = std::make_unique<VsenseChannel>(serialPort, number, recorder->factory());
        recorder->clearRecord();
    }
    std::shared_ptr<CommandRecorder> recorder = std::make_shared<CommandRecorder>();
    std::unique_ptr<VsenseChannel> channel;
};

}  // namespace

class TestSmuChannels : public QObject {
    Q_OBJECT

private slots:
    // Any reply other than "0" counts as enabled, including text such as "on"; an empty reply
    // counts as disabled.
    void constructionReadsEnabled_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one") << "1\n" << true;
        QTest::newRow("zero") << "0\n" << false;
        QTest::newRow("text") << "on\n" << true;
        QTest::newRow("no reply (serial time-out)") << "" << false;
    }
    void constructionReadsEnabled()
    {
        QFETCH(QString, reply);
        QFETCH(bool, enabled);
        auto recorder = std::make_shared<CommandRecorder>();
        recorder->setReply("smu2 get enabled", reply);
        recorder->setReply("vsense2 get enabled", reply);
        const SmuChannel smu(serialPort, 2, recorder->factory());
        const VsenseChannel vsense(serialPort, 2, recorder->factory());
        // Each constructor sends exactly one command, and the SMU's comes first.
        QCOMPARE(recorder->commands(), QStringList({"smu2 get enabled", "vsense2 get enabled"}));
        QCOMPARE(smu.enabled(), enabled);
        QCOMPARE(vsense.enabled(), enabled);
        QCOMPARE(smu.smuNumber(), QStringLiteral("smu2"));
        QCOMPARE(vsense.vsNumber(), QStringLiteral("vsense2"));
        QCOMPARE(smu.connection(), serialPort);
    }

    // Numbers outside 1 and 2 raise BadArgument before any command is sent.
    void channelNumbersOutsideOneAndTwoFail()
    {
        auto recorder = std::make_shared<CommandRecorder>();
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, SmuChannel(serialPort, 3, recorder->factory()));
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, VsenseChannel(serialPort, 0, recorder->factory()));
        QVERIFY(recorder->commands().isEmpty());
    }

    // Four commands are sent: set voltage, get voltage, and two that throw. Four opens and four
    // closes show that each command gets its own connection, and that it is closed even when the
    // command throws.
    void everyCommandHasItsOwnClosedConnection()
    {
        SmuFixture f;
        f.recorder->setReply("smu1 get voltage", "1.0\n");
        f.channel->setVoltage(1.0);
        QCOMPARE(f.channel->voltage(), 1.0);
        f.recorder->failCommand("smu1 get osr", raising(util::ConnectionError("reset by peer")));
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, f.channel->osr());
        f.recorder->failCommand("smu1 set limitv 2.0", raising(util::SerialPortError("write timed out")));
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, f.channel->setVoltageLimit(2.0));
        // Counts the two failed commands as well, so a close is expected after each throw.
        QCOMPARE(f.recorder->openCount(), 4);
        QCOMPARE(f.recorder->closeCount(), 4);
        for (const vantorix::ConnectionTuple& opened : f.recorder->openedConnections()) {
            QCOMPARE(opened, serialPort);
        }
    }

    // The SMU remembers its enabled state and sends nothing when asked for the state it already
    // has. From disabled, the calls false, true, true, false send only the two real changes.
    void smuEnabledWriteOnlyOnChange()
    {
        SmuFixture f(1, "0\n");
        f.channel->setEnabled(false);
        QVERIFY(f.recorder->commands().isEmpty());
        f.channel->setEnabled(true);
        f.channel->setEnabled(true);
        f.channel->setEnabled(false);
        QCOMPARE(f.recorder->commands(), QStringList({"smu1 set enabled True", "smu1 set enabled False"}));
        QCOMPARE(f.channel->enabled(), false);
    }

    // A failed write leaves the remembered state at false, so it keeps matching the unit's last
    // known state.
    void smuEnabledKeepsStateWhenTheWriteFails()
    {
        SmuFixture f(1, "0\n");
        f.recorder->failCommand("smu1 set enabled True", raising(util::ConnectionError("refused")));
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, f.channel->setEnabled(true));
        QCOMPARE(f.channel->enabled(), false);
    }

    // Unlike the SMU, the Vsense channel sends the enabled write on every call, even when the
    // state does not change.
    void vsenseEnabledWriteAlwaysSent()
    {
        VsenseFixture f(1, "0\n");
        f.channel->setEnabled(false);
        f.channel->setEnabled(false);
        f.channel->setEnabled(true);
        QCOMPARE(f.recorder->commands(),
                 QStringList({"vsense1 set enabled False", "vsense1 set enabled False", "vsense1 set enabled True"}));
        QCOMPARE(f.channel->enabled(), true);
    }

    // Each range write sends the range, then a current limit from a table: 0.225 on range 1, ten
    // times smaller for each step after it. Range 5 is written in exponent form, as 2.25e-05.
    void rangeWriteSendsTableLimit_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("limit");
        QTest::newRow("1") << 1 << "0.225";
        QTest::newRow("2") << 2 << "0.0225";
        QTest::newRow("3") << 3 << "0.00225";
        QTest::newRow("4") << 4 << "0.000225";
        QTest::newRow("5") << 5 << "2.25e-05";
    }
    void rangeWriteSendsTableLimit()
    {
        QFETCH(int, range);
        QFETCH(QString, limit);
        SmuFixture f;
        f.channel->setIRange(range);
        QCOMPARE(f.recorder->commands(),
                 QStringList({QStringLiteral("smu1 set range %1").arg(range), "smu1 set limiti " + limit}));
        QCOMPARE(f.channel->rememberedRange(), range);
    }

    // A refused value sends nothing and leaves range 3, the last one written, as the remembered
    // range.
    void rangeOutsideOneToFiveIsRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<int>("range");
        QTest::newRow("6") << 6;
        // Range 0 is refused here even though sweeps use it to mean automatic ranging.
        QTest::newRow("0 (automatic is for sweeps only)") << 0;
        QTest::newRow("-1") << -1;
    }
    void rangeOutsideOneToFiveIsRefusedBeforeAnythingIsSent()
    {
        QFETCH(int, range);
        SmuFixture f;
        f.channel->setIRange(3);
        f.recorder->clearRecord();
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, f.channel->setIRange(range));
        QCOMPARE(f.recorder->commands(), QStringList());
        QCOMPARE(f.channel->rememberedRange(), 3);
    }

    // Doubles are always written with a decimal point (0 becomes 0.0, 5 becomes 5.0). 1e-05 is
    // written in exponent form while 0.0001 stays in fixed notation, and osr is written as a plain
    // integer.
    void setCommandTexts_data()
    {
        QTest::addColumn<std::function<void(SmuChannel&)>>("write");
        QTest::addColumn<QString>("command");
        using Write = std::function<void(SmuChannel&)>;
        QTest::newRow("voltage 0 as a double")
            << Write([](SmuChannel& c) { c.setVoltage(0); }) << "smu2 set voltage 0.0";
        QTest::newRow("negative voltage")
            << Write([](SmuChannel& c) { c.setVoltage(-1.25); }) << "smu2 set voltage -1.25";
        QTest::newRow("voltage limit") << Write([](SmuChannel& c) { c.setVoltageLimit(5); }) << "smu2 set limitv 5.0";
        QTest::newRow("small current limit")
            << Write([](SmuChannel& c) { c.setCurrentLimit(1e-05); }) << "smu2 set limiti 1e-05";
        QTest::newRow("current limit") << Write([](SmuChannel& c) { c.setCurrentLimit(0.0001); })
                                       << "smu2 set limiti 0.0001";
        QTest::newRow("osr as integer") << Write([](SmuChannel& c) { c.setOsr(7); }) << "smu2 set osr 7";
    }
    void setCommandTexts()
    {
        QFETCH(std::function<void(SmuChannel&)>, write);
        QFETCH(QString, command);
        SmuFixture f(2);
        write(*f.channel);
        QCOMPARE(f.recorder->commands(), QStringList({command}));
    }

    // No value is cached: every getter sends its command again, and iRange also updates the
    // remembered range.
    void readsAskTheUnitEveryTime()
    {
        SmuFixture f(2);
        f.recorder->setReply("smu2 get range", "3\n");
        f.recorder->setReply("smu2 get osr", "5\n");
        f.recorder->setReply("smu2 get limitv", "2.5\n");
        f.recorder->setReply("smu2 get limiti", "0.01\n");
        f.recorder->setReply("smu2 get voltage", "-0.5\n");
        QCOMPARE(f.channel->iRange(), 3);
        QCOMPARE(f.channel->iRange(), 3);
        QCOMPARE(f.channel->rememberedRange(), 3);
        QCOMPARE(f.channel->osr(), 5);
        QCOMPARE(f.channel->voltageLimit(), 2.5);
        QCOMPARE(f.channel->currentLimit(), 0.01);
        QCOMPARE(f.channel->voltage(), -0.5);
        QCOMPARE(f.recorder->commands(), QStringList({"smu2 get range", "smu2 get range", "smu2 get osr",
                                                      "smu2 get limitv", "smu2 get limiti", "smu2 get voltage"}));
    }

    // The recorder has no reply set for these commands, and each numeric read then raises
    // NumberConversionError rather than returning a default.
    void numericReadsWithoutReplyFail()
    {
        SmuFixture f;
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, f.channel->iRange());
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, f.channel->osr());
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, f.channel->voltageLimit());
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, f.channel->currentLimit());
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, f.channel->voltage());
        VsenseFixture v;
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, v.channel->osr());
    }

    // The flag is true when the reply contains lower-case "true" anywhere; an empty reply, "false"
    // and upper-case "TRUE" all give false.
    void errorFlag_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("error");
        QTest::newRow("true") << "true\n" << true;
        QTest::newRow("false") << "false\n" << false;
        QTest::newRow("no reply") << "" << false;
        QTest::newRow("true within text") << "limit true\n" << true;
        QTest::newRow("upper case is not true") << "TRUE\n" << false;
    }
    void errorFlag()
    {
        QFETCH(QString, reply);
        QFETCH(bool, error);
        SmuFixture f;
        f.recorder->setReply("smu1 get error", reply);
        QCOMPARE(f.channel->error(), error);
        QCOMPARE(f.recorder->commands(), QStringList({"smu1 get error"}));
    }

    // A reply is a bracketed matrix whose rows are split by semicolons, and only the first row is
    // used. "[-0.5,-1e-3;0.1,0.2]" gives -0.5 V and -0.001 A.
    void measureReadsFirstRow()
    {
        SmuFixture f;
        f.recorder->setReply("smu1 measure", "[1.5,0.002]\n");
        f.recorder->setReply("smu1 oneshot -0.5", "[-0.5,-1e-3;0.1,0.2]\n");
        const models::SmuChannelData measured = f.channel->measure();
        QCOMPARE(measured.voltage, 1.5);
        QCOMPARE(measured.current, 0.002);
        const models::SmuChannelData shot = f.channel->oneshot(-0.5);
        QCOMPARE(shot.voltage, -0.5);
        QCOMPARE(shot.current, -0.001);
        QCOMPARE(f.recorder->commands(), QStringList({"smu1 measure", "smu1 oneshot -0.5"}));
    }

    // Replies without a bracketed pair of numbers, and pairs with an upper-case exponent, all
    // raise ConnectionError. The message names the channel and the command.
    void measureWithoutValuesIsConnectionFailure_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty (serial time-out)") << "";
        QTest::newRow("text") << "busy\n";
        QTest::newRow("bare number") << "3\n";
        QTest::newRow("array") << "[0.75]\n";
        QTest::newRow("number pattern misses upper-case E") << "[1.5,1E-3]\n";
    }
    void measureWithoutValuesIsConnectionFailure()
    {
        QFETCH(QString, reply);
        SmuFixture f(2);
        f.recorder->setReply("smu2 measure", reply);
        f.recorder->setReply("smu2 oneshot 1.0", reply);
        QCOMPARE(failureMessage<util::ConnectionError>([&] { f.channel->measure(); }),
                 QStringLiteral("Error measuring smu2: measure returned no values."));
        QCOMPARE(failureMessage<util::ConnectionError>([&] { f.channel->oneshot(1.0); }),
                 QStringLiteral("Error measuring smu2: oneshot returned no values."));
    }

    // Vsense takes the single value of the first row; a trailing semicolon after the last row is
    // accepted.
    void vsenseMeasure()
    {
        VsenseFixture f(2);
        f.recorder->setReply("vsense2 measure", "[0.75]\n");
        QCOMPARE(f.channel->measure(), 0.75);
        f.recorder->setReply("vsense2 measure", "[0.5;0.25;]\n");
        QCOMPARE(f.channel->measure(), 0.5);
        QCOMPARE(f.recorder->commands(), QStringList({"vsense2 measure", "vsense2 measure"}));
    }

    // A bare number and a row with two values are both refused, just like empty or text replies.
    void vsenseMeasureWithoutValues_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty") << "";
        QTest::newRow("text") << "none\n";
        QTest::newRow("bare number") << "0.75\n";
        QTest::newRow("matrix") << "[0.75,0.1]\n";
    }
    void vsenseMeasureWithoutValues()
    {
        QFETCH(QString, reply);
        VsenseFixture f(2);
        f.recorder->setReply("vsense2 measure", reply);
        QCOMPARE(failureMessage<util::ConnectionError>([&] { f.channel->measure(); }),
                 QStringLiteral("Error measuring vsense2: measure returned no values."));
    }

    // Five values are read from the unit, in this order. enabled comes from the state remembered
    // at construction, without a command, and the range read also becomes the remembered range.
    void smuGetProperties()
    {
        SmuFixture f(1, "1\n");
        f.recorder->setReply("smu1 get voltage", "1.5\n");
        f.recorder->setReply("smu1 get range", "4\n");
        f.recorder->setReply("smu1 get osr", "6\n");
        f.recorder->setReply("smu1 get limitv", "3.0\n");
        f.recorder->setReply("smu1 get limiti", "0.0002\n");
        const SmuChannelSettings settings = f.channel->getProperties();
        QCOMPARE(f.recorder->commands(), QStringList({"smu1 get voltage", "smu1 get range", "smu1 get osr",
                                                      "smu1 get limitv", "smu1 get limiti"}));
        QCOMPARE(settings.enabled, true);
        QCOMPARE(settings.voltage, 1.5);
        QCOMPARE(settings.i_range, 4);
        QCOMPARE(settings.osr, 6);
        QCOMPARE(settings.v_limit, 3.0);
        QCOMPARE(settings.i_limit, 0.0002);
        QCOMPARE(f.channel->rememberedRange(), 4);
    }

    // Vsense initialise writes osr, then enabled, and sends enabled even though the channel is
    // already enabled.
    void vsenseGetPropertiesAndInitialise()
    {
        VsenseFixture f(1, "1\n");
        f.recorder->setReply("vsense1 get osr", "9\n");
        const VsenseSettings settings = f.channel->getProperties();
        QCOMPARE(settings.enabled, true);
        QCOMPARE(settings.osr, 9);
        f.channel->initialise(VsenseSettings{true, 4});
        QCOMPARE(f.recorder->commands(),
                 QStringList({"vsense1 get osr", "vsense1 set osr 4", "vsense1 set enabled True"}));
    }

    // initialise writes the range and its table limit first, then the requested current limit,
    // which replaces that limit. Next come the voltage limit, osr and voltage. The enabled write
    // comes last, and only when the state changes.
    void initialiseSendsInOrder_data()
    {
        QTest::addColumn<bool>("wasEnabled");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("switch on") << false << true << QStringList{"smu2 set enabled True"};
        QTest::newRow("already on") << true << true << QStringList{};
        QTest::newRow("stay off") << false << false << QStringList{};
    }
    void initialiseSendsInOrder()
    {
        QFETCH(bool, wasEnabled);
        QFETCH(bool, enable);
        QFETCH(QStringList, tail);
        SmuFixture f(2, wasEnabled ? "1\n" : "0\n");
        QElapsedTimer timer;
        timer.start();
        // The fields in order: enabled, voltage, range, osr, voltage limit, current limit.
        f.channel->initialise(SmuChannelSettings{enable, 0.0, 5, 3, 2.0, 1e-05});
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(f.recorder->commands(),
                 QStringList({"smu2 set range 5", "smu2 set limiti 2.25e-05", "smu2 set limiti 1e-05",
                              "smu2 set limitv 2.0", "smu2 set osr 3", "smu2 set voltage 0.0"}) +
                     tail);
        QCOMPARE(f.channel->enabled(), enable);
        QCOMPARE(f.channel->rememberedRange(), 5);
        // Six writes and six steps each end with a 10 ms pause, the enabled write one more.
        QVERIFY2(elapsed >= 10 * (12 + tail.size()), qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    // Each row sets the starting range, the oneshot replies in turn, extra error replies, and the
    // commands and final range expected. The magnitude of the current decides the move, so a
    // negative reading counts like a positive one. A reading equal to a threshold stays put, and
    // once the range starts moving in one direction it never turns back. The error flag is asked
    // after the first reading, except when the reading already calls for a larger range; a true
    // flag is asked once more and then moves up. An empty reply also counts as too much current
    // and moves up.
    void autoRange_data()
    {
        QTest::addColumn<int>("startRange");
        QTest::addColumn<QStringList>("oneshots");  // replies in turn; "" is no reply
        QTest::addColumn<QStringList>("errors");    // replies to "get error" in turn, then "false"
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("endRange");

        const QString shot = QStringLiteral("smu1 oneshot 1.0");
        const QString error = QStringLiteral("smu1 get error");
        const auto range = [](int r, const char* limit) {
            return QStringList{QStringLiteral("smu1 set range %1").arg(r), "smu1 set limiti " + QLatin1String(limit)};
        };
        // Builds a oneshot reply at 1.0 V with the given current.
        const auto reading = [](const char* current) { return QStringLiteral("[1.0,%1]\n").arg(current); };

        QTest::newRow("fits: stays") << 2 << QStringList{reading("0.005")} << QStringList{} << QStringList{shot, error}
                                     << 2;
        QTest::newRow("down one then fits") << 1 << QStringList{reading("0.005"), reading("0.005")} << QStringList{}
                                            << (QStringList{shot, error} + range(2, "0.0225") + QStringList{shot}) << 2;
        QTest::newRow("negative current down")
            << 1 << QStringList{reading("-0.005"), reading("-0.005")} << QStringList{}
            << (QStringList{shot, error} + range(2, "0.0225") + QStringList{shot}) << 2;
        QTest::newRow("up one, measures again")
            << 3 << QStringList{reading("0.0016"), reading("0.0016")} << QStringList{}
            << (QStringList{shot} + range(2, "0.0225") + QStringList{shot, error}) << 2;
        QTest::newRow("equal to up stays")
            << 3 << QStringList{reading("0.0015")} << QStringList{} << QStringList{shot, error} << 3;
        QTest::newRow("equal to down stays")
            << 3 << QStringList{reading("0.0001")} << QStringList{} << QStringList{shot, error} << 3;
        // On range 1 a reading too large for it ends the call with no error query, because there
        // is no larger range to go to.
        QTest::newRow("largest range: no larger one")
            << 1 << QStringList{reading("0.3")} << QStringList{} << QStringList{shot} << 1;
        QTest::newRow("smallest range: no smaller one")
            << 5 << QStringList{reading("1e-09")} << QStringList{} << QStringList{shot, error} << 5;
        QTest::newRow("walk down to the end")
            << 1 << QStringList(5, reading("1e-09")) << QStringList{}
            << (QStringList{shot, error} + range(2, "0.0225") + QStringList{shot} + range(3, "0.00225") +
                QStringList{shot} + range(4, "0.000225") + QStringList{shot} + range(5, "2.25e-05") + QStringList{shot})
            << 5;
        QTest::newRow("walk up to the end")
            << 5 << QStringList(5, reading("0.3")) << QStringList{}
            << (QStringList{shot} + range(4, "0.000225") + QStringList{shot} + range(3, "0.00225") + QStringList{shot} +
                range(2, "0.0225") + QStringList{shot} + range(1, "0.225") + QStringList{shot})
            << 1;
        QTest::newRow("up never turns down")
            << 3 << QStringList{reading("0.02"), reading("0.0002")} << QStringList{}
            << (QStringList{shot} + range(2, "0.0225") + QStringList{shot, error}) << 2;
        QTest::newRow("down never turns up")
            << 2 << QStringList{reading("0.0005"), reading("0.01")} << QStringList{}
            << (QStringList{shot, error} + range(3, "0.00225") + QStringList{shot}) << 3;
        QTest::newRow("tripped limit goes up")
            << 3 << QStringList{reading("0.001"), reading("0.001")} << QStringList{"true\n", "true\n"}
            << (QStringList{shot, error, error} + range(2, "0.0225") + QStringList{shot, error}) << 2;
        // A trip on range 1 is confirmed by the second error query but cannot move up, so the
        // range stays at 1.
        QTest::newRow("tripped limit on the largest range")
            << 1 << QStringList{reading("0.1")} << QStringList{"true\n", "true\n"} << QStringList{shot, error, error}
            << 1;
        QTest::newRow("unanswered oneshots climb to range 1")
            << 4 << QStringList(4, QString()) << QStringList{}
            << (QStringList{shot} + range(3, "0.00225") + QStringList{shot} + range(2, "0.0225") + QStringList{shot} +
                range(1, "0.225") + QStringList{shot})
            << 1;
        // An empty reply on the way up keeps climbing; the next real reading that fits stops the
        // climb at range 2 and is followed by an error query.
        QTest::newRow("an unanswered oneshot on the way up keeps the current")
            << 4 << QStringList{reading("0.002"), QString(), reading("0.002")} << QStringList{}
            << (QStringList{shot} + range(3, "0.00225") + QStringList{shot} + range(2, "0.0225") +
                QStringList{shot, error})
            << 2;
    }
    void autoRange()
    {
        QFETCH(int, startRange);
        QFETCH(QStringList, oneshots);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, commands);
        QFETCH(int, endRange);
        SmuFixture f;
        // Sets the starting range through the normal write, then clears it from the record.
        f.channel->setIRange(startRange);
        f.recorder->clearRecord();
        for (const QString& reply : oneshots) {
            f.recorder->queueReply("smu1 oneshot 1.0", reply);
        }
        for (const QString& reply : errors) {
            f.recorder->queueReply("smu1 get error", reply);
        }
        // Answers "get error" with "false" once the queued error replies run out, as the errors
        // column describes.
        f.recorder->setReply("smu1 get error", "false\n");
        f.channel->autoRangeSetVoltage(1.0);
        QCOMPARE(f.recorder->commands(), commands);
        QCOMPARE(f.channel->rememberedRange(), endRange);
    }

    // After stepping down to range 2, the second oneshot has no reply. On the way down that
    // ConnectionError is passed on rather than taken as a reason to go back up, and range 2 stays
    // remembered.
    void autoRangeDownPassesOneshotFailure()
    {
        SmuFixture f;
        f.channel->setIRange(1);
        f.recorder->clearRecord();
        f.recorder->queueReply("smu1 oneshot 0.5", "[0.5,0.0001]\n");
        f.recorder->setReply("smu1 get error", "false\n");
        QCOMPARE(failureMessage<util::ConnectionError>([&] { f.channel->autoRangeSetVoltage(0.5); }),
                 QStringLiteral("Error measuring smu1: oneshot returned no values."));
        QCOMPARE(f.recorder->commands(), QStringList({"smu1 oneshot 0.5", "smu1 get error", "smu1 set range 2",
                                                      "smu1 set limiti 0.0225", "smu1 oneshot 0.5"}));
        QCOMPARE(f.channel->rememberedRange(), 2);
    }

    // A SerialPortError from the first oneshot is passed on at once, with no range change.
    void autoRangePassesSerialPortFailure()
    {
        SmuFixture f;
        f.channel->setIRange(3);
        f.recorder->clearRecord();
        f.recorder->failCommand("smu1 oneshot 1.0", raising(util::SerialPortError("port gone")));
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, f.channel->autoRangeSetVoltage(1.0));
        QCOMPARE(f.recorder->commands(), QStringList({"smu1 oneshot 1.0"}));

        // On the way up too: only connection failures are taken as an overloaded range.
        f.recorder->clearRecord();
        // The failCommand set above still applies after clearRecord. autoRangeUp moves from range
        // 3 to range 2 before its oneshot, and passes the SerialPortError on instead of climbing
        // further.
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, f.channel->autoRangeUp(1.0, 1.0));
        QCOMPARE(f.recorder->commands(),
                 QStringList({"smu1 set range 2", "smu1 set limiti 0.0225", "smu1 oneshot 1.0"}));
    }

    void autoRangeNeedsARangeWithThresholds()
    {
        // A unit reporting range 0 leaves the channel where no thresholds exist; the write
        // refuses 0 itself, so the range is read.
        SmuFixture f;
        f.recorder->setReply("smu1 get range", "0\n");
        QCOMPARE(f.channel->iRange(), 0);
        f.recorder->clearRecord();
        // Both entry points refuse range 0 with BadArgument before sending any command.
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, f.channel->autoRangeSetVoltage(1.0));
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, f.channel->autoRangeDown(1.0, 0.0));
        QVERIFY(f.recorder->commands().isEmpty());
    }

    void setCommandsPause()
    {
        SmuFixture f;
        QElapsedTimer timer;
        timer.start();
        f.channel->setIRange(2);
        f.channel->setOsr(1);
        // The range write pauses after each of its two commands.
        QVERIFY2(timer.elapsed() >= 30, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestSmuChannels)
#include "test_smu_channels.moc"
