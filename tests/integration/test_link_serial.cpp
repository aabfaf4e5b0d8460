/*
 * Integration tests for the serial link, run in two ways. Most tests talk to one simulator process
 * that initTestCase starts for the whole class on a path inside a temporary directory. init clears
 * that simulator's command log before each test, so each test can compare exactly the commands it
 * caused. The PtyPair tests skip the simulator and play the unit themselves on a pseudo-terminal,
 * which lets them check the bytes written, the line settings, read time-outs, partial lines,
 * stalled writes, overlong replies and a port that disappears. faultyUnits starts a separate
 * simulator for each data row.
 */
#include "support/SimProcess.h"
#include "util/Failures.h"
#include "vantorix/Device.h"
#include "vantorix/SerialConnection.h"
#include "vantorix/SerialPorts.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <errno.h>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using vantorix::Device;
using vantorix::Reply;
using vantorix::SerialConnection;

namespace {

// Address of the shared simulator; faultyUnits gives its own simulator a different address and a
// different link path, so the two never share either.
const QString unitAddress = QStringLiteral("127.0.0.12");

// A pseudo-terminal pair: the test plays the unit on the master side, the library opens
// the slave side as its serial port.
class PtyPair {
public:
    // m_slavePath stays empty unless posix_openpt, grantpt and unlockpt all succeed, and isValid
    // reports only that; a master that opened but failed a later step is still closed by the
    // destructor.
    PtyPair()
    {
        // Non-blocking, so that a writer facing a full terminal buffer gives up in time.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) {
            m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
        }
    }
    ~PtyPair() { closeMaster(); }
    // Copies are deleted so that the master descriptor has one owner and is closed once.
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return !m_slavePath.isEmpty(); }
    const QString& slavePath() const { return m_slavePath; }
    int master() const { return m_master; }

    // Writes what the reader takes; stops when nothing more goes in for half a second.
    void send(const QByteArray& bytes) const
    {
        // Partial writes advance done and loop at once; only a write that takes nothing falls
        // through to the wait below.
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            pollfd waiting{m_master, POLLOUT, 0};
            // Any error other than a full buffer ends the loop silently, so send can deliver fewer
            // bytes than asked without reporting it.
            if (n < 0 && errno != EAGAIN) {
                return;
            }
            // A closed other end shows as a hang-up, with the buffer still full.
            if (::poll(&waiting, 1, 500) <= 0 || (waiting.revents & (POLLHUP | POLLERR)) != 0) {
                return;
            }
        }
    }
    // What the library wrote, waiting up to a second for `count` bytes.
    QByteArray receive(qsizetype count) const
    {
        // Reads in chunks of up to 256 bytes, so the result can exceed count when one chunk
        // overshoots; it is shorter when a poll sees nothing for a second or a read fails. For
        // example, count 64 with a 20-byte command yields one read of 20 and then a one-second
        // wait that ends the loop.
        QByteArray bytes;
        while (bytes.size() < count) {
            pollfd waiting{m_master, POLLIN, 0};
            if (::poll(&waiting, 1, 1000) <= 0) {
                break;
            }
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            bytes.append(buffer, n);
        }
        return bytes;
    }
    // Resetting to -1 keeps the destructor from closing the descriptor a second time;
    // aPortThatGoesAwayIsAFailure calls this early so the library's side loses its other end.
    void closeMaster()
    {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    int m_master = -1;
    QString m_slavePath;
};

}  // namespace

// m_link and m_unit are set once in initTestCase and shared by every test; the PtyPair tests use
// neither.
class TestLinkSerial : public QObject {
    Q_OBJECT

private slots:
    // If the temporary directory is invalid, QVERIFY returns before m_unit is created, which is
    // why init checks it for null.
    void initTestCase()
    {
        QVERIFY(m_directory.isValid());
        m_link = m_directory.filePath(QStringLiteral("unit-tty"));
        m_unit = std::make_unique<SimProcess>(unitAddress, QStringList{"--serial", m_link, "--no-noise"});
        QVERIFY(m_unit->start());
    }

    // Each test's commandLog comparison starts from an empty log.
    void init()
    {
        if (m_unit) {
            m_unit->clearCommandLog();
        }
    }

    void aQueryOverThePty()
    {
        Device device(m_link, 0);
        QCOMPARE(device["version"](), Reply("1.2.0,2.4.1"));
        const Reply reading = device["smu1"]["measure"]();
        QVERIFY2(reading.isMatrix() && reading.matrix().front().size() == 2, qPrintable(reading.toString()));
        // Two reads of the serial number on one connection, as the unit search does.
        QCOMPARE(device.serial().board_number, 1234);
        QCOMPARE(device.serial().year, 65);
        device.close();
        // The log is compared after close: four entries in order, with the repeated "serial" kept
        // as two lines.
        QCOMPARE(m_unit->commandLog(), (QStringList{"version", "smu1 measure", "serial", "serial"}));
    }

    // At 9600 baud every byte takes ten bit times, the command's as well as the reply's:
    // "version" and "1.2.0,2.4.1\n" are 19 bytes, 19.8 ms on a real line.
    void aQueryTakesTheLineTimeOfItsCommandAndItsReply()
    {
        Device device(m_link, 0);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(device["version"](), Reply("1.2.0,2.4.1"));
        }
        // Five queries at a floor of 19 ms each gives 95 ms, with 19.8 rounded down, so the check
        // fails only if replies come faster than the paced line allows.
        QVERIFY2(clock.elapsed() >= 5 * 19, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    // The inner scope destroys the first Device before the second opens the same port;
    // aPortInUseIsBusy shows that a second open of a held port throws.
    void aSetCommandIsWrittenAndNotAnswered()
    {
        {
            Device device(m_link, 0);
            QCOMPARE(device["smu1"]["set"]["voltage"](-1.25, vantorix::noReply), Reply(""));
        }
        // A noReply call returns an empty Reply without waiting, so the test waits here until the
        // simulator has logged the set before reading the value back.
        QVERIFY(m_unit->waitForCommandCount(1));
        Device device(m_link, 0);
        QCOMPARE(device["smu1"]["get"]["voltage"](), Reply(-1.25));
        QCOMPARE(m_unit->commandLog(), (QStringList{"smu1 set voltage -1.25", "smu1 get voltage"}));
    }

    // holder keeps the port open for the whole test, so both the Device constructor and canOpen
    // see it as taken.
    void aPortInUseIsBusy()
    {
        const SerialConnection holder(m_link, 0.1, 0.1);
        try {
            Device device(m_link, 0);
            QFAIL("opened a port in use");
        } catch (const util::SerialPortError& failure) {
            QVERIFY2(failure.message().contains(m_link), qPrintable(failure.message()));
        }
        QVERIFY(!SerialConnection::canOpen(m_link));
    }

    void portsThatCannotOpen()
    {
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, Device(m_directory.filePath(QStringLiteral("missing")), 0));
        // Not a terminal.
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, Device(QStringLiteral("/dev/null"), 0));
        // An empty path fails in the constructor as well.
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, SerialConnection{QString()});
        // Of the three candidates, only the simulator's link survives the filter.
        QCOMPARE(vantorix::openablePorts(
                     {m_directory.filePath(QStringLiteral("missing")), QStringLiteral("/dev/null"), m_link}),
                 QStringList{m_link});
    }

    // Faults of the unit, each on a simulator of its own.
    void faultyUnits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("outcome");
        // A line arrives whole however it is cut, within the read time-out.
        QTest::newRow("split") << QStringList{"--split", "300"} << "matrix";
        QTest::newRow("silent") << QStringList{"--silent"} << "empty";
        QTest::newRow("not UTF-8") << QStringList{"--junk"} << "ReplyEncodingError";
    }
    void faultyUnits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, outcome);
        const QString link = m_directory.filePath(QStringLiteral("faulty-tty"));
        // arguments is the fetched copy, so appending the serial options leaves the data table
        // unchanged.
        SimProcess unit(QStringLiteral("127.0.0.16"), arguments << "--serial" << link << "--no-noise");
        QVERIFY(unit.start());
        Reply reply;
        QString failure;
        // failure keeps the kind of any util::Failure thrown and stays empty when the call
        // succeeds.
        try {
            Device device(link, 0);
            reply = device["smu1"]["measure"]();
        } catch (const util::Failure& caught) {
            failure = caught.kind();
        }
        if (outcome == QLatin1String("matrix")) {
            QVERIFY2(reply.isMatrix(), qPrintable(reply.toString() + failure));
        } else if (outcome == QLatin1String("empty")) {
            QCOMPARE(failure, QString());
            QCOMPARE(reply, Reply(""));
        } else {
            QCOMPARE(failure, outcome);
        }
    }

    // The command must arrive with nothing appended: receive returns after a second of silence, so
    // a trailing terminator would show up in the comparison. The line settings are then read
    // through the master: 9600 baud, eight data bits, no parity, one stop bit and no hardware flow
    // control.
    void theCommandGoesOutAsItsBytesAlone()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        Device device(pty.slavePath(), 0, 0.2, 0.2);
        device["smu1"]["set"]["voltage"](1.5, vantorix::noReply);
        QCOMPARE(pty.receive(64), QByteArray("smu1 set voltage 1.5"));
        termios settings{};
        QCOMPARE(::tcgetattr(pty.master(), &settings), 0);
        QCOMPARE(::cfgetospeed(&settings), speed_t(B9600));
        QCOMPARE(settings.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    }

    void aReplyWithoutLineFeedComesBackAtTheTimeOut()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        // No line feed ever arrives, so read can only return once it has waited.
        SerialConnection port(pty.slavePath(), 0.2, 0.2);
        pty.send("[1.5,0.0");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(port.read(true), QStringLiteral("[1.5,0.0"));
        // A floor of 150 ms, below the 0.2 given to the constructor, proves the read waited
        // instead of returning the partial line at once.
        QVERIFY(timer.elapsed() >= 150);
        QCOMPARE(port.read(true), QString());  // nothing more: empty at the time-out
        QCOMPARE(port.read(false), QString());
    }

    // readLine and read stop at the first line feed and leave the rest buffered. readBytes takes
    // exactly five bytes, and the second call returns the three that remain once it times out.
    void bytesAfterALineFeedWaitForTheNextRead()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialConnection port(pty.slavePath(), 0.2, 0.2);
        pty.send("one\ntwo\nV-610xyz");
        QCOMPARE(port.readLine(), QByteArray("one\n"));
        QCOMPARE(port.read(true), QStringLiteral("two\n"));
        QCOMPARE(port.readBytes(5), QByteArray("V-610"));
        QCOMPARE(port.readBytes(5), QByteArray("xyz"));  // fewer at the time-out
    }

    void aWriteThatCannotDrainTimesOut()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialConnection port(pty.slavePath(), 0.1, 0.2);
        // Nobody reads the other end: the terminal's buffer fills and the write stalls.
        const QString command(1 << 20, QLatin1Char('x'));
        try {
            port.write(command);
            QFAIL("a megabyte went into a pty nobody reads");
        } catch (const util::SerialPortError& failure) {
            QVERIFY2(failure.message().contains(QStringLiteral("Write timeout")), qPrintable(failure.message()));
        }
    }

    // A second thread writes 80 × 1024 = 81,920 bytes with no line feed, because send blocks in
    // poll whenever the buffer is full. Closing the port before join lets that poll see the
    // hang-up, so the writer stops instead of waiting on a buffer nobody drains.
    void anOverlongReplyIsAFailure()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialConnection port(pty.slavePath(), 2.0, 0.2);
        std::thread unit([&pty] { pty.send(QByteArray(80 * 1024, '7')); });
        bool failed = false;
        try {
            port.read(true);
        } catch (const util::SerialPortError&) {
            failed = true;
        }
        port.close();
        unit.join();
        QVERIFY(failed);
    }

    // With the master closed before the read, read(true) must throw instead of returning empty at
    // its time-out.
    void aPortThatGoesAwayIsAFailure()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialConnection port(pty.slavePath(), 1.0, 0.2);
        pty.closeMaster();
        QVERIFY_THROWS_EXCEPTION(util::SerialPortError, port.read(true));
    }

private:
    // Owns the link paths; the directory and the links inside it are removed when the test object
    // is destroyed.
    QTemporaryDir m_directory;
    QString m_link;
    std::unique_ptr<SimProcess> m_unit;
};

QTEST_GUILESS_MAIN(TestLinkSerial)
#include "test_link_serial.moc"
