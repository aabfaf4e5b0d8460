/*
 * Integration tests for the TCP link against simulator processes on loopback addresses. One
 * simulator serves most tests, and init clears its command log before each test. exchange opens a
 * Device for a single command and closes it, so each logged line matches one connection. The
 * remaining tests cover reply formatting, set commands that get no answer, many short connections,
 * discovery, failed connects (including a connect bounded in time against a listener whose queue
 * is full), and unit faults, each on its own simulator at faultAddress.
 */
#include "support/SimProcess.h"
#include "util/Failures.h"
#include "vantorix/ConnectionTuple.h"
#include "vantorix/Device.h"
#include "vantorix/Discovery.h"
#include "vantorix/SocketConnection.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using vantorix::Device;
using vantorix::Reply;

namespace {

// Three separate loopback addresses, so the shared simulator, the fault simulators and the address
// with no listener never collide.
const QString unitAddress = QStringLiteral("127.0.0.10");
const QString faultAddress = QStringLiteral("127.0.0.11");
const QString nobodyAddress = QStringLiteral("127.0.0.13");  // nothing listens here

// One command on a connection of its own, as the unit model sends them.
Reply exchange(const QString& address, const std::function<Reply(Device&)>& invoke)
{
    Device device(address, vantorix::TCP_PORT);
    const Reply reply = invoke(device);
    device.close();
    return reply;
}

Reply measure(const QString& address)
{
    return exchange(address, [](Device& d) { return d["smu1"]["measure"](); });
}

}  // namespace

// m_unit is created in initTestCase and shared by every test except those that start a simulator
// of their own.
class TestLinkTcp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_unit = std::make_unique<SimProcess>(unitAddress, QStringList{QStringLiteral("--no-noise")});
        QVERIFY(m_unit->start());
    }

    // QtTest runs no test function when initTestCase fails, so m_unit is always set here.
    void init() { m_unit->clearCommandLog(); }

    void aQueryGetsItsFormattedReply()
    {
        QCOMPARE(exchange(unitAddress, [](Device& d) { return d["version"](); }), Reply("1.2.0,2.4.1"));
        QCOMPARE(exchange(unitAddress, [](Device& d) { return d["product"]["id"](); }), Reply("V-610"));
        const Reply reading = measure(unitAddress);
        QVERIFY2(reading.isMatrix() && reading.matrix().front().size() == 2, qPrintable(reading.toString()));
        // This device is opened without exchange and never closed explicitly, yet its serial read
        // still appears as one log line after the three exchanges.
        Device device(unitAddress, vantorix::TCP_PORT);
        QCOMPARE(device.serial(), (vantorix::SerialNumber{1234, 20, 65, 5, 2}));
        QCOMPARE(m_unit->commandLog(), (QStringList{"version", "product id", "smu1 measure", "serial"}));
    }

    void aSetCommandReachesTheUnitWithoutWaitingForAReply()
    {
        QCOMPARE(exchange(unitAddress, [](Device& d) { return d["smu2"]["set"]["voltage"](1.5, vantorix::noReply); }),
                 Reply(""));
        QCOMPARE(
            exchange(unitAddress, [](Device& d) { return d["smu2"]["set"]["limiti"](2.25e-05, vantorix::noReply); }),
            Reply(""));
        // Both sets returned before the simulator logged them, so the test waits for two entries
        // before the read-back that depends on them.
        QVERIFY(m_unit->waitForCommandCount(2));
        QCOMPARE(exchange(unitAddress, [](Device& d) { return d["smu2"]["get"]["voltage"](); }), Reply(1.5));
        QCOMPARE(m_unit->commandLog(),
                 (QStringList{"smu2 set voltage 1.5", "smu2 set limiti 2.25e-05", "smu2 get voltage"}));
    }

    // Fifty connections in a row must give exactly fifty log entries: none is lost or repeated.
    void manyShortConnectionsInARow()
    {
        for (int i = 0; i < 50; ++i) {
            QVERIFY(measure(unitAddress).isMatrix());
        }
        QCOMPARE(m_unit->commandLog().size(), 50);
    }

    void discoveryFindsTheUnitOnItsAddress()
    {
        // discover returns device handles that are dereferenced before use; the 0.1 is the same
        // kind of bound the address search uses.
        QCOMPARE(vantorix::discoverAddresses(unitAddress), QStringList{unitAddress});
        auto devices = vantorix::discover(unitAddress, 0.1);
        QCOMPARE(devices.size(), size_t{1});
        QCOMPARE((*devices.front())["version"](), Reply("1.2.0,2.4.1"));
        // No unit on that address: an empty result after the window.
        QVERIFY(vantorix::discoverAddresses(nobodyAddress).isEmpty());
        // A malformed address is an argument failure, unlike an empty result for an address where
        // no unit answers.
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, vantorix::discoverAddresses(QStringLiteral("not an address")));
    }

    void aRefusedConnectionFailsAtConstruction()
    {
        try {
            Device device(nobodyAddress, vantorix::TCP_PORT);
            QFAIL("connected to nobody");
        } catch (const util::ConnectionError& failure) {
            QVERIFY2(failure.message().contains(nobodyAddress), qPrintable(failure.message()));
        }
        // A name that never resolves is a connection failure too, and port 70000, above 65535, is
        // refused as an argument before any connect.
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, Device(QStringLiteral("no-such-host.invalid"), 8888));
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, vantorix::SocketConnection(unitAddress, 70000));
    }

    // A host that takes the first connection into its full queue and then drops every
    // further handshake stands for a unit that vanished without a reply.
    void aConnectThatIsNeverAnsweredFailsAfterItsBound()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        // The guard closes the listener on every exit, including an early return from a failed
        // QVERIFY.
        const auto closeListener = qScopeGuard([listener] { ::close(listener); });
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(8888);
        ::inet_pton(AF_INET, "127.0.0.141", &address.sin_addr);
        QVERIFY(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
        // A backlog of 0 makes the kernel queue only the smallest number of handshakes, so a later
        // connect is left unanswered.
        QVERIFY(::listen(listener, 0) == 0);
        // The queued connections stay open here, keeping the listener's queue full for the next
        // attempt.
        std::vector<std::unique_ptr<vantorix::SocketConnection>> queued;
        QElapsedTimer clock;
        clock.start();
        try {
            // The first connection or two fill the queue; the next one is never accepted.
            for (int i = 0; i < 4; ++i) {
                queued.push_back(std::make_unique<vantorix::SocketConnection>(QStringLiteral("127.0.0.141"), 8888));
                // Restarting after each accepted connect leaves the clock timing only the final,
                // failing attempt.
                clock.restart();
            }
            QFAIL("every connect was accepted");
        } catch (const util::ConnectionError& failure) {
            QVERIFY2(failure.message().contains(QStringLiteral("127.0.0.141")), qPrintable(failure.message()));
        }
        // Not the system's minutes: the bound, with room for a slow machine.
        QVERIFY2(clock.elapsed() >= vantorix::SocketConnection::CONNECT_TIME.count() - 100,
                 qPrintable(QString::number(clock.elapsed())));
        // An upper limit of 20 s catches a connect left to the system's own timeout.
        QVERIFY2(clock.elapsed() < 20'000, qPrintable(QString::number(clock.elapsed())));
    }

    // Faults of the unit, each on a simulator of its own.
    void faultyUnits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("outcome");
        // A reply in two writes closer together than the quiet time is whole.
        QTest::newRow("split, short pause") << QStringList{"--split", "10"} << "matrix";
        // A reply whose rest comes after the quiet time ends with what had come.
        QTest::newRow("split, long pause") << QStringList{"--split", "400"} << "first half";
        QTest::newRow("late within the bound") << QStringList{"--late", "300"} << "matrix";
        QTest::newRow("later than the bound") << QStringList{"--late", "1500"} << "empty";
        QTest::newRow("silent") << QStringList{"--silent"} << "empty";
        QTest::newRow("closes without reply") << QStringList{"--drop-after", "0"} << "empty";
        QTest::newRow("not UTF-8") << QStringList{"--junk"} << "ReplyEncodingError";
        QTest::newRow("100 KiB") << QStringList{"--huge"} << "ConnectionError";
    }
    void faultyUnits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, outcome);
        // The fault options come first in the argument list and --no-noise goes last.
        SimProcess unit(faultAddress, arguments << QStringLiteral("--no-noise"));
        QVERIFY(unit.start());
        Reply reply;
        QString failure;
        try {
            reply = measure(faultAddress);
        } catch (const util::Failure& caught) {
            failure = caught.kind();
        }
        if (outcome == QLatin1String("matrix")) {
            QVERIFY2(reply.isMatrix(), qPrintable(reply.toString() + failure));
        } else if (outcome == QLatin1String("first half")) {
            QVERIFY2(reply.isText() && reply.text().startsWith(QLatin1Char('[')) && !reply.text().contains('\n'),
                     qPrintable(reply.toString() + failure));
        } else if (outcome == QLatin1String("empty")) {
            QCOMPARE(failure, QString());
            QCOMPARE(reply, Reply(""));
        } else {
            QCOMPARE(failure, outcome);
        }
        // In every row, the failing ones included, the simulator logged exactly one command, so no
        // fault makes the client send twice.
        QVERIFY(unit.waitForCommandCount(1));
        QCOMPARE(unit.commandLog(), QStringList{"smu1 measure"});
    }

    void aSilentUnitIsWaitedForAtMostASecond()
    {
        SimProcess unit(faultAddress, {QStringLiteral("--silent")});
        QVERIFY(unit.start());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(measure(faultAddress), Reply(""));
        const qint64 waited = timer.elapsed();
        // A lower bound of 950 ms proves the client waits about a second; the 3000 ms upper bound
        // catches any wait far longer than that.
        QVERIFY2(waited >= 950 && waited < 3000, qPrintable(QString::number(waited)));
        // A set command does not wait for anything.
        QCOMPARE(exchange(faultAddress, [](Device& d) { return d["smu1"]["set"]["osr"](3, vantorix::noReply); }),
                 Reply(""));
        QVERIFY(unit.waitForCommandCount(2));
    }

    // The simulator answers one command per session. The first device gets its reply; the same
    // device after close must fail cleanly; a fresh connection still connects but gets an empty
    // reply; and once the simulator stops, connecting fails.
    void aConnectionLostBetweenCommands()
    {
        SimProcess unit(faultAddress, {QStringLiteral("--drop-after"), QStringLiteral("1")});
        QVERIFY(unit.start());
        Device device(faultAddress, vantorix::TCP_PORT);
        QVERIFY(device["smu1"]["measure"]().isMatrix());
        device.close();
        // Written on a closed connection: a connection failure, not a crash.
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, device["smu1"]["measure"]());
        QCOMPARE(measure(faultAddress), Reply(""));
        unit.stop();
        QVERIFY_THROWS_EXCEPTION(util::ConnectionError, measure(faultAddress));
    }

private:
    std::unique_ptr<SimProcess> m_unit;
};

QTEST_GUILESS_MAIN(TestLinkTcp)
#include "test_link_tcp.moc"
