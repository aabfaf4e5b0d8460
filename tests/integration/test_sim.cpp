// The simulated unit itself, over raw sockets and its pseudo-terminal: replies, state,
// command log, faults, discovery and reset.
#include "support/SimProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The unit's TCP command port; discovery probes go to 8889 over UDP instead.
constexpr quint16 unitPort = 8888;

// One exchange as clients make it: connect, one write, read the reply up to its line feed
// (or until the unit closes or `timeoutMs` pass), close.
QByteArray query(const QString& address, const QByteArray& command, int timeoutMs = 2000)
{
    QTcpSocket socket;
    socket.connectToHost(address, unitPort);
    // A failed connect returns a marker that tests can compare against, for example while the unit
    // is resetting.
    if (!socket.waitForConnected(2000)) {
        return "<no connection>";
    }
    socket.write(command);
    socket.waitForBytesWritten(1000);
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    // Stops at the first line feed and does not wait for a second line. Each wait uses only the
    // time left: with the 2000 ms default and 1500 ms gone, it waits at most 500 ms.
    while (!reply.endsWith('\n') && clock.elapsed() < timeoutMs) {
        // A wait that ends with nothing buffered stops the loop, as when the time runs out or the
        // unit has closed the connection; the partial reply is then returned.
        if (!socket.waitForReadyRead(static_cast<int>(timeoutMs - clock.elapsed())) && socket.bytesAvailable() == 0) {
            break;
        }
        reply += socket.readAll();
    }
    return reply;
}

// A set command: written, then the connection is closed at once.
bool send(const QString& address, const QByteArray& command)
{
    QTcpSocket socket;
    socket.connectToHost(address, unitPort);
    if (!socket.waitForConnected(2000)) {
        return false;
    }
    socket.write(command);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromHost();
    // Success needs the connection to end within a second; if the disconnect has already finished,
    // the state check alone succeeds.
    return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(1000);
}

QPair<double, double> pair(const QByteArray& reply)
{
    // For "[1,0.001]\n": trimmed gives "[1,0.001]", mid(1) drops the "[" and chopped(1) drops the
    // "]", leaving "1,0.001" and the pair (1, 0.001). Any other count of parts gives two NaNs,
    // which fail the callers' tolerance checks.
    const QList<QByteArray> parts = reply.trimmed().mid(1).chopped(1).split(',');
    return parts.size() == 2 ? qMakePair(parts[0].toDouble(), parts[1].toDouble()) : qMakePair(qQNaN(), qQNaN());
}

// The client side of the simulator's serial line, in raw mode.
class SerialClient {
public:
    // The port is opened without becoming the controlling terminal. Raw mode then stops the line
    // discipline from buffering until a newline, translating bytes or echoing them.
    explicit SerialClient(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY))
    {
        if (m_fd >= 0) {
            termios settings{};
            ::tcgetattr(m_fd, &settings);
            ::cfmakeraw(&settings);
            ::tcsetattr(m_fd, TCSANOW, &settings);
        }
    }
    ~SerialClient()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool isOpen() const { return m_fd >= 0; }
    void write(const QByteArray& bytes) const
    {
        // Each write must go through whole; a short write fails the calling test.
        QCOMPARE_EQ(::write(m_fd, bytes.constData(), bytes.size()), bytes.size());
    }
    // Reads until `count` bytes or a line feed arrived, or `timeoutMs` passed.
    QByteArray read(int count, int timeoutMs = 1000) const
    {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        // Reads one byte at a time so it stops exactly at count or a line feed and leaves later
        // bytes unread; with count 5 and ten bytes waiting, five stay in the terminal.
        while (bytes.size() < count && !bytes.endsWith('\n') && clock.elapsed() < timeoutMs) {
            pollfd descriptor{m_fd, POLLIN, 0};
            // A poll that times out or fails ends the read. A read that returns no byte just loops
            // until the time runs out.
            if (::poll(&descriptor, 1, static_cast<int>(timeoutMs - clock.elapsed())) <= 0) {
                break;
            }
            char byte = 0;
            if (::read(m_fd, &byte, 1) == 1) {
                bytes.append(byte);
            }
        }
        return bytes;
    }

private:
    int m_fd = -1;
};

}  // namespace

// Each test that changes state starts its own SimProcess on a loopback address, so state and
// command logs stay apart; the read-only query rows share m_querySim.
class TestSim : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void queries_data();
    void queries();
    void settingsRoundTripAndCommandLog();
    void readingsFollowTheLoad();
    void errorFlagOnOverCurrent();
    void olderFirmwareFanCommands();
    void commandEnds();
    void faults_data();
    void faults();
    void dropAfter();
    void discovery();
    void serialLine();
    void serialReplyForClosedClientIsDropped();
    void resetMakesUnitUnreachableForAWhile();

private:
    // One unit for all read-only queries.
    SimProcess m_querySim{QStringLiteral("127.0.0.20"),
                          {"--hardware", "1.3.0", "--firmware", "2.5.0", "--board-code", "72", "--mac",
                           "02:00:00:AA:BB:CC", "--no-noise"}};
};

// Starts the shared unit once, before any query row uses it.
void TestSim::initTestCase()
{
    QVERIFY(m_querySim.start());
}

void TestSim::queries_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("reply");
    // The version reply is made of the --hardware and --firmware values given to the shared unit.
    QTest::newRow("version") << QByteArray("version") << QByteArray("1.3.0,2.5.0\n");
    // board 1234, week 20, code 72, model 5, product 2
    QTest::newRow("serial") << QByteArray("serial") << QByteArray("81521404D2\n");
    QTest::newRow("product id") << QByteArray("product id") << QByteArray("V-610\n");
    QTest::newRow("mac") << QByteArray("eth0 mac") << QByteArray("02:00:00:AA:BB:CC\n");
    QTest::newRow("fan mode") << QByteArray("get fan mode") << QByteArray("2\n");
    QTest::newRow("dark mode") << QByteArray("get dark mode") << QByteArray("0\n");
    QTest::newRow("shutter") << QByteArray("get shutter") << QByteArray("0\n");
    QTest::newRow("precision") << QByteArray("vork get precision") << QByteArray("1\n");
    QTest::newRow("enabled") << QByteArray("smu2 get enabled") << QByteArray("0\n");
    QTest::newRow("range") << QByteArray("smu1 get range") << QByteArray("1\n");
    QTest::newRow("current limit") << QByteArray("smu1 get limiti") << QByteArray("0.225\n");
    QTest::newRow("voltage") << QByteArray("smu2 get voltage") << QByteArray("0\n");
    QTest::newRow("error") << QByteArray("smu1 get error") << QByteArray("false\n");
    QTest::newRow("vsense enabled") << QByteArray("vsense2 get enabled") << QByteArray("0\n");
    QTest::newRow("off channel") << QByteArray("smu1 measure") << QByteArray("[0,0]\n");
    QTest::newRow("off vsense") << QByteArray("vsense1 measure") << QByteArray("[0]\n");
    // The remaining rejected rows are an unknown channel, a doubled blank and the fan query of
    // older firmware; all are answered "unknown command".
    QTest::newRow("unknown") << QByteArray("smu3 get voltage") << QByteArray("unknown command\n");
    QTest::newRow("doubled blank") << QByteArray("smu1  measure") << QByteArray("unknown command\n");
    QTest::newRow("old fan query") << QByteArray("get fan") << QByteArray("unknown command\n");
    // A trailing line feed on the command is accepted and gives the same reply.
    QTest::newRow("terminator tolerated") << QByteArray("version\n") << QByteArray("1.3.0,2.5.0\n");
}

void TestSim::queries()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, reply);
    QCOMPARE(query(m_querySim.address(), command), reply);
}

void TestSim::settingsRoundTripAndCommandLog()
{
    SimProcess sim(QStringLiteral("127.0.0.21"));
    QVERIFY(sim.start());
    const QList<QByteArray> sets = {"smu1 set voltage 1.5", "smu1 set range 5",         "smu1 set limiti 2.25e-05",
                                    "smu1 set limitv 4.0",  "smu1 set osr 9",           "smu2 set enabled True",
                                    "vsense2 set osr 2",    "vsense2 set enabled True", "set fan mode False",
                                    "set dark mode True",   "set shutter True",         "vork set precision 3"};
    for (const QByteArray& command : sets) {
        QVERIFY(send(sim.address(), command));
    }
    // A set has no reply to wait for, so the test waits until the unit has logged all twelve
    // before reading anything back.
    QVERIFY(sim.waitForCommandCount(static_cast<int>(sets.size())));
    // Replies use the unit's own number format: 2.25e-05 reads back as 0.0000225, 4.0 as 4, True
    // as 1 and False as 0.
    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"smu1 get voltage", "1.5\n"}, {"smu1 get range", "5\n"},      {"smu1 get limiti", "0.0000225\n"},
        {"smu1 get limitv", "4\n"},    {"smu1 get osr", "9\n"},        {"smu2 get enabled", "1\n"},
        {"vsense2 get osr", "2\n"},    {"vsense2 get enabled", "1\n"}, {"get fan mode", "0\n"},
        {"get dark mode", "1\n"},      {"get shutter", "1\n"},         {"vork get precision", "3\n"}};
    for (const auto& [command, reply] : expected) {
        QCOMPARE(query(sim.address(), command), reply);
    }
    QStringList log;
    for (const QByteArray& command : sets) {
        log << QString::fromUtf8(command);
    }
    // The log holds every command in arrival order, queries included: the twelve sets, then the
    // twelve gets.
    for (const auto& exchange : expected) {
        log << QString::fromUtf8(exchange.first);
    }
    QCOMPARE(sim.commandLog(), log);
    sim.clearCommandLog();
    // Without --hardware and --firmware the unit reports its default version; after
    // clearCommandLog only this query is in the log.
    QCOMPARE(query(sim.address(), "version"), QByteArray("1.2.0,2.4.1\n"));
    QCOMPARE(sim.commandLog(), QStringList{"version"});
}

void TestSim::readingsFollowTheLoad()
{
    // Loads are a 500 ohm resistor on smu1 and a diode on smu2.
    SimProcess sim(QStringLiteral("127.0.0.22"), {"--load-smu1", "resistor:500", "--load-smu2", "diode"});
    QVERIFY(sim.start());
    for (const char* command :
         {"smu1 set voltage 2.0", "smu1 set enabled True", "smu2 set enabled True", "vsense1 set enabled True"}) {
        QVERIFY(send(sim.address(), command));
    }
    // 2.0 V across 500 ohm gives 2.0 / 500 = 0.004 A, checked to within 10 uA; noise is on here,
    // hence the tolerances.
    const auto [volts, amperes] = pair(query(sim.address(), "smu1 measure"));
    QVERIFY2(qAbs(volts - 2.0) < 0.001, qPrintable(QString::number(volts)));
    QVERIFY2(qAbs(amperes - 0.004) < 0.00001, qPrintable(QString::number(amperes)));
    // vsense1 replies with one value in brackets, stripped as in pair(), and is expected near
    // smu1's 2.0 V.
    const double sensed = query(sim.address(), "vsense1 measure").trimmed().mid(1).chopped(1).toDouble();
    QVERIFY2(qAbs(sensed - 2.0) < 0.001, qPrintable(QString::number(sensed)));

    // A diode conducts little below 0.5 V and steeply more above.
    QVERIFY(send(sim.address(), "smu2 set range 5"));
    // oneshot gives one measurement at the given voltage, and the range is set before each
    // reading. The get voltage check after the second reading shows the last oneshot voltage stays
    // set.
    const double low = pair(query(sim.address(), "smu2 oneshot 0.4")).second;
    QVERIFY(send(sim.address(), "smu2 set range 1"));
    const double high = pair(query(sim.address(), "smu2 oneshot 0.9")).second;
    QVERIFY2(qAbs(low) < 1e-7 && high > 1e-4, qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));
    QCOMPARE(query(sim.address(), "smu2 get voltage"), QByteArray("0.9\n"));
}

void TestSim::errorFlagOnOverCurrent()
{
    // --no-noise makes the replies exact, so they can be compared as text.
    SimProcess sim(QStringLiteral("127.0.0.23"), {"--no-noise"});
    QVERIFY(sim.start());
    for (const char* command : {"smu1 set voltage 1.5", "smu1 set limiti 0.001", "smu1 set enabled True"}) {
        QVERIFY(send(sim.address(), command));
    }
    // 1.5 mA through 1 kOhm is above the 1 mA limit: the output holds the limit.
    QCOMPARE(query(sim.address(), "smu1 get error"), QByteArray("true\n"));
    // Held at the 1 mA limit, 1 kOhm drops 1 V, hence [1,0.001].
    QCOMPARE(query(sim.address(), "smu1 measure"), QByteArray("[1,0.001]\n"));
    QVERIFY(send(sim.address(), "smu1 set limiti 0.002"));
    // With a 2 mA limit the 1.5 mA fits, so the flag clears.
    QCOMPARE(query(sim.address(), "smu1 get error"), QByteArray("false\n"));
    // Range 4 reaches 225 uA whatever the limit.
    QVERIFY(send(sim.address(), "smu1 set range 4"));
    QCOMPARE(query(sim.address(), "smu1 get error"), QByteArray("true\n"));
    // 225 uA through 1 kOhm is 0.225 V.
    QCOMPARE(query(sim.address(), "smu1 measure"), QByteArray("[0.225,0.000225]\n"));
    QVERIFY(send(sim.address(), "smu1 set enabled False"));
    // Disabling the channel clears the flag.
    QCOMPARE(query(sim.address(), "smu1 get error"), QByteArray("false\n"));
}

void TestSim::olderFirmwareFanCommands()
{
    // Firmware 2.3.9 answers the older fan commands and rejects get fan mode.
    SimProcess sim(QStringLiteral("127.0.0.24"), {"--firmware", "2.3.9"});
    QVERIFY(sim.start());
    QCOMPARE(query(sim.address(), "get fan"), QByteArray("1\n"));
    QVERIFY(send(sim.address(), "set fan False"));
    QCOMPARE(query(sim.address(), "get fan"), QByteArray("0\n"));
    QCOMPARE(query(sim.address(), "get fan mode"), QByteArray("unknown command\n"));
    // The rejected command is logged too.
    QCOMPARE(sim.commandLog(), (QStringList{"get fan", "set fan False", "get fan", "get fan mode"}));
}

void TestSim::commandEnds()
{
    // A generous quiet gap, so that the pieces below count as one command on a busy machine.
    SimProcess sim(QStringLiteral("127.0.0.25"), {"--no-noise", "--idle-gap", "200"});
    QVERIFY(sim.start());
    // A query written in pieces is answered once it is whole, as one command.
    QTcpSocket socket;
    socket.connectToHost(sim.address(), unitPort);
    QVERIFY(socket.waitForConnected(2000));
    // LowDelayOption turns off Nagle's algorithm so the two pieces leave as separate segments, and
    // flush sends the first before the second is written.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // "smu1 get ran" and "ge" join to "smu1 get range", answered with the default range 1.
    socket.write("smu1 get ran");
    socket.flush();
    socket.write("ge");
    QVERIFY(socket.waitForReadyRead(1000));
    QCOMPARE(socket.readAll(), QByteArray("1\n"));
    // A command with an argument, on a connection that stays open, is taken after a quiet gap;
    // the next command on the same connection is a command of its own.
    socket.write("smu1 oneshot 0.5");
    QVERIFY(socket.waitForReadyRead(1000));
    QCOMPARE(socket.readAll(), QByteArray("[0,0]\n"));
    socket.write("smu1 get voltage");
    QVERIFY(socket.waitForReadyRead(1000));
    QCOMPARE(socket.readAll(), QByteArray("0.5\n"));
    socket.disconnectFromHost();
    // Two set commands written together with the close of the connection.
    QVERIFY(send(sim.address(), "smu2 set voltage -1.25"));
    QCOMPARE(query(sim.address(), "smu2 get voltage"), QByteArray("-1.25\n"));
    // Each command is logged once and in order, with the pieces joined into one entry.
    QCOMPARE(sim.commandLog(), (QStringList{"smu1 get range", "smu1 oneshot 0.5", "smu1 get voltage",
                                            "smu2 set voltage -1.25", "smu2 get voltage"}));
}

void TestSim::faults_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("firstPartMax");  // the longest first read, -1: any
    QTest::addColumn<int>("quietMs");       // how long nothing arrives at first
    // --junk makes the unit reply with bytes that are not valid text, compared byte for byte.
    QTest::newRow("junk") << QStringList{"--junk"} << QByteArray("\xff\xfe\xc3\x28junk\xa0\xa1\n") << -1 << 0;
    // --split 300 sends the reply in parts, and the first read may hold at most six of its twelve
    // bytes.
    QTest::newRow("split") << QStringList{"--split", "300"} << QByteArray("1.2.0,2.4.1\n") << 6 << 0;
    // --late 300 means nothing arrives for at least 150 ms, then the whole reply.
    QTest::newRow("late") << QStringList{"--late", "300"} << QByteArray("1.2.0,2.4.1\n") << -1 << 150;
    // --silent sends no reply: 300 ms of quiet are checked, and the read loop is skipped because
    // the expected reply is empty.
    QTest::newRow("silent") << QStringList{"--silent"} << QByteArray() << -1 << 300;
}

void TestSim::faults()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);
    QFETCH(int, firstPartMax);
    QFETCH(int, quietMs);
    SimProcess sim(QStringLiteral("127.0.0.26"), arguments);
    QVERIFY(sim.start());
    QTcpSocket socket;
    socket.connectToHost(sim.address(), unitPort);
    QVERIFY(socket.waitForConnected(2000));
    socket.write("version");
    // Waiting until the unit has logged the command makes the quiet time count from its arrival.
    QVERIFY(sim.waitForCommandCount(1));
    if (quietMs > 0) {
        QVERIFY(!socket.waitForReadyRead(quietMs));
    }
    QByteArray received;
    // Gathers reads until a line feed or one second with nothing new; only the first read is held
    // to firstPartMax.
    while (!received.endsWith('\n') && !reply.isEmpty()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(1000)) {
            break;
        }
        const QByteArray part = socket.readAll();
        if (received.isEmpty() && firstPartMax >= 0) {
            QVERIFY2(part.size() <= firstPartMax, part.constData());
        }
        received += part;
    }
    QCOMPARE(received, reply);
    // Whatever the fault, the command itself is logged once.
    QCOMPARE(sim.commandLog(), QStringList{"version"});
}

void TestSim::dropAfter()
{
    // --drop-after 2 answers the first two connections. The third is closed without a reply, yet
    // its command is still logged.
    SimProcess sim(QStringLiteral("127.0.0.27"), {"--drop-after", "2"});
    QVERIFY(sim.start());
    QCOMPARE(query(sim.address(), "serial"), QByteArray("81505404D2\n"));
    QCOMPARE(query(sim.address(), "serial"), QByteArray("81505404D2\n"));
    QTcpSocket socket;
    socket.connectToHost(sim.address(), unitPort);
    QVERIFY(socket.waitForConnected(2000));
    socket.write("serial");
    QVERIFY(socket.waitForDisconnected(2000));
    QCOMPARE(socket.readAll(), QByteArray());
    QCOMPARE(sim.commandLog(), (QStringList{"serial", "serial", "serial"}));

    SimProcess huge(QStringLiteral("127.0.0.28"), {"--huge"});
    QVERIFY(huge.start());
    // --huge gives a reply of 100 * 1024 = 102400 bytes, and query() must read it whole up to its
    // line feed.
    QCOMPARE(query(huge.address(), "version").size(), 100 * 1024);
}

void TestSim::discovery()
{
    SimProcess sim(QStringLiteral("127.0.0.29"));
    QVERIFY(sim.start());
    QUdpSocket client;
    // Binding to loopback on a free port gives the datagrams a return address. The wrong probe
    // goes first, and only the second may be answered.
    QVERIFY(client.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    client.writeDatagram("nope", QHostAddress(sim.address()), 8889);
    client.writeDatagram("vynx", QHostAddress(sim.address()), 8889);
    QVERIFY(client.waitForReadyRead(2000));
    const QNetworkDatagram answer = client.receiveDatagram();
    QCOMPARE(answer.senderAddress(), QHostAddress(sim.address()));
    QVERIFY(!answer.data().isEmpty());
    QVERIFY(!client.waitForReadyRead(100));  // nothing for the wrong probe
    // Discovery probes never enter the command log.
    QVERIFY(sim.commandLog().isEmpty());
}

void TestSim::serialLine()
{
    QTemporaryDir directory;
    const QString link = directory.filePath(QStringLiteral("unit-tty"));
    {
        // --serial makes the unit also serve a pseudo-terminal, reached through a link at the
        // given path.
        SimProcess sim(QStringLiteral("127.0.0.22"), {"--serial", link, "--no-noise"});
        QVERIFY(sim.start());
        QVERIFY(QFileInfo(link).isSymLink());
        {
            SerialClient port(link);
            QVERIFY(port.isOpen());
            port.write("product id");
            // The serial reply to product id is read with a count of five, so the read stops after
            // exactly those bytes.
            QCOMPARE(port.read(5), QByteArray("V-610"));
            QCOMPARE(port.read(1, 100), QByteArray());  // nothing after the five characters
        }
        {
            // Each command on a fresh open, as the unit model does it.
            SerialClient port(link);
            port.write("smu1 set voltage 0.75");
            // The command log is the only sign the set arrived; the port is closed when this block
            // ends.
            QVERIFY(sim.waitForCommandCount(2));
        }
        {
            // Five bytes at 9600 baud take over 5 ms.
            SerialClient port(link);
            QElapsedTimer clock;
            clock.start();
            port.write("smu1 get voltage");
            QCOMPARE(port.read(64), QByteArray("0.75\n"));
            QVERIFY2(clock.elapsed() >= 4, qPrintable(QString::number(clock.elapsed())));
        }
        // TCP and serial reach the same unit.
        QCOMPARE(query(sim.address(), "smu1 get voltage"), QByteArray("0.75\n"));
        QCOMPARE(sim.commandLog(),
                 (QStringList{"product id", "smu1 set voltage 0.75", "smu1 get voltage", "smu1 get voltage"}));
    }
    QVERIFY(!QFileInfo(link).isSymLink());  // removed when the simulator ends
}

void TestSim::serialReplyForClosedClientIsDropped()
{
    QTemporaryDir directory;
    const QString link = directory.filePath(QStringLiteral("unit-tty"));
    // --late 300 holds the reply back long enough for the first client to close before it is sent.
    SimProcess sim(QStringLiteral("127.0.0.23"), {"--serial", link, "--late", "300"});
    QVERIFY(sim.start());
    {
        SerialClient port(link);
        port.write("version");
        QVERIFY(sim.waitForCommandCount(1));
    }
    // The reply to "version" would have come by now, to whoever opened the port next.
    SerialClient port(link);
    // The new client waits 500 ms and must not receive the reply meant for the closed one.
    QCOMPARE(port.read(64, 500), QByteArray());
    port.write("serial");
    // A fresh command on the new open still gets its own reply.
    QCOMPARE(port.read(64), QByteArray("81505404D2\n"));
}

void TestSim::resetMakesUnitUnreachableForAWhile()
{
    // --reset-time 500 keeps the unit unreachable for a while after a reset.
    SimProcess sim(QStringLiteral("127.0.0.21"), {"--reset-time", "500"});
    QVERIFY(sim.start());
    QVERIFY(send(sim.address(), "smu1 set voltage 3.0"));
    QVERIFY(send(sim.address(), "reset"));
    QVERIFY(sim.waitForCommandCount(2));
    // First polls until a connection fails, for up to 1 s. It then polls until the unit answers
    // again, for up to 3 s, with the voltage back at 0 because the reset cleared the earlier 3.0.
    QTRY_COMPARE_WITH_TIMEOUT(query(sim.address(), "smu1 get voltage"), QByteArray("<no connection>"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(query(sim.address(), "smu1 get voltage"), QByteArray("0\n"), 3000);
}

QTEST_GUILESS_MAIN(TestSim)
#include "test_sim.moc"
