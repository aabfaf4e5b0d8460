/*
 * Checks util::SignalPipe, which catches the listed signals and reports each one through its
 * arrived signal afterwards, never from inside the handler. poll() delivers what has arrived
 * without a running event loop. An optional gate function drops the signals it refuses. Destroying
 * a pipe restores default handling, and a later pipe works the same as the first.
 */
#include "util/SignalPipe.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace {

// Whether the process handles the signal its default way now.
bool defaultHandling(int signalNumber)
{
    struct sigaction current {};
    // With a null new action, sigaction only reads the current handler and changes nothing.
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

bool passOnlyUsr1(int signalNumber)
{
    return signalNumber == SIGUSR1;
}

}  // namespace

class TestSignalPipe : public QObject {
    Q_OBJECT

private slots:
    void signalsArriveInOrderOnTheEventLoop()
    {
        util::SignalPipe pipe({SIGUSR1, SIGUSR2});
        QVERIFY(pipe.watching());
        QSignalSpy arrived(&pipe, &util::SignalPipe::arrived);
        std::raise(SIGUSR2);
        std::raise(SIGUSR1);
        // Nothing is delivered from inside the handler.
        QCOMPARE(arrived.count(), 0);
        // wait returns at the first emission; QTRY_COMPARE then waits for the second one.
        QVERIFY(arrived.wait(2000));
        QTRY_COMPARE(arrived.count(), 2);
        QCOMPARE(arrived.at(0).at(0).toInt(), SIGUSR2);
        QCOMPARE(arrived.at(1).at(0).toInt(), SIGUSR1);
    }

    void pollTakesInWhatArrivedWithoutTheEventLoop()
    {
        util::SignalPipe pipe({SIGUSR1});
        QSignalSpy arrived(&pipe, &util::SignalPipe::arrived);
        std::raise(SIGUSR1);
        pipe.poll();
        QCOMPARE(arrived.count(), 1);
    }

    void theGateDropsWhatItRefuses()
    {
        util::SignalPipe pipe({SIGUSR1, SIGUSR2}, passOnlyUsr1);
        QSignalSpy arrived(&pipe, &util::SignalPipe::arrived);
        std::raise(SIGUSR2);
        std::raise(SIGUSR1);
        pipe.poll();
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(arrived.at(0).at(0).toInt(), SIGUSR1);
    }

    void defaultHandlingComesBackWhenThePipeGoes()
    {
        {
            util::SignalPipe pipe({SIGUSR1});
            // While the pipe exists, the handler for SIGUSR1 is no longer the default one.
            QVERIFY(!defaultHandling(SIGUSR1));
        }
        QVERIFY(defaultHandling(SIGUSR1));
        // A second pipe works as the first did.
        util::SignalPipe again({SIGUSR1});
        QSignalSpy arrived(&again, &util::SignalPipe::arrived);
        std::raise(SIGUSR1);
        QVERIFY(arrived.wait(2000));
    }
};

QTEST_GUILESS_MAIN(TestSignalPipe)

#include "test_signal_pipe.moc"
