/*
 * Tests models::LoopRequests, a queue of PendingCall entries that one thread fills with put and
 * another drains with take, together with stop, disconnect and reset flags. Calls come out in the
 * order they were put; a new call whose key equals a waiting one replaces it and goes to the back,
 * while empty keys never replace. After close, or a closeIfIdle that succeeds, put and every
 * request method return false and take yields nothing; close hands back what was still waiting,
 * unrun. The helper builds calls that append their own name to a shared list, so that list shows
 * the order take delivered them.
 */
#include "models/LoopRequests.h"

#include <QStringList>
#include <QTest>

#include <numeric>
#include <thread>

using models::LoopRequests;
using models::PendingCall;

namespace {

// A call that writes its own name into `performed` when run.
PendingCall call(const QString& key, const QString& name, QStringList& performed)
{
    // The lambda captures performed by reference, so the list must outlive every call made from
    // it; every call here passes false as the third field.
    return PendingCall{key, [&performed, name] { performed << name; }, false};
}

}  // namespace

class TestLoopRequests : public QObject {
    Q_OBJECT

private slots:
    void callsArePerformedInOrderAndReplacedByKey_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");

        // Each call is named by its put index, so the expected list holds the indexes of the calls
        // that survive: here both keys differ and calls 0 and 1 both run.
        QTest::newRow("two settings of one channel both stay")
            << QStringList{"smu1.voltage", "smu1.i_range"} << QStringList{"0", "1"};
        // Keys voltage, voltage: call 0 is dropped on the second put and only call 1 remains.
        QTest::newRow("the later voltage replaces the earlier")
            << QStringList{"smu1.voltage", "smu1.voltage"} << QStringList{"1"};
        // The replacement goes to the end: it must also come after what was asked in between.
        QTest::newRow("a replacement moves behind the calls in between")
            << QStringList{"smu1.voltage", "smu1.initialise", "smu1.voltage"} << QStringList{"1", "2"};
        // Keys match only as whole strings, so smu1.voltage and smu2.voltage are separate entries.
        QTest::newRow("same setting of another channel is not replaced")
            << QStringList{"smu1.voltage", "smu2.voltage"} << QStringList{"0", "1"};
        // Two empty keys: both calls are kept, in order.
        QTest::newRow("calls without a key are never replaced") << QStringList{"", ""} << QStringList{"0", "1"};
    }

    void callsArePerformedInOrderAndReplacedByKey()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        LoopRequests requests;
        QStringList performed;
        for (int i = 0; i < keys.size(); ++i) {
            // put returns true while the requests are open; a false here would mean the call was
            // refused.
            QVERIFY(requests.put(call(keys.at(i), QString::number(i), performed)));
        }
        QVERIFY(requests.pending());
        // take hands back the whole queue and empties it, as the pending check and the second take
        // that follow show.
        for (const PendingCall& waiting : requests.take()) {
            waiting.operation();
        }
        QCOMPARE(performed, expected);
        QVERIFY(!requests.pending());
        QVERIFY(requests.take().isEmpty());
    }

    void closedRequestsRefuseEverythingAndHandBackWhatWaited()
    {
        LoopRequests requests;
        QStringList performed;
        QVERIFY(requests.put(call("smu1.voltage", "waiting", performed)));
        // close returns the waiting call without running it, and the queue is empty afterwards.
        const QList<PendingCall> left = requests.close();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().key, QStringLiteral("smu1.voltage"));
        QVERIFY(!requests.pending());

        // Once closed, every put and request is refused, the flags stay unset and the refused call
        // never runs.
        QVERIFY(!requests.put(call("smu1.voltage", "late", performed)));
        QVERIFY(!requests.requestStop());
        QVERIFY(!requests.requestDisconnect());
        QVERIFY(!requests.requestReset());
        QVERIFY(!requests.disconnectRequested());
        QVERIFY(!requests.resetRequested());
        QVERIFY(requests.take().isEmpty());
        QVERIFY(performed.isEmpty());
    }

    void closeIfIdleKeepsTheLoopOpenWhileACallWaits()
    {
        LoopRequests requests;
        QStringList performed;
        QVERIFY(requests.put(call("smu1.enabled", "switch on", performed)));
        // closeIfIdle fails while a call waits and leaves the requests open, so the next put is
        // still accepted; once take has drained both calls it succeeds.
        QVERIFY(!requests.closeIfIdle());
        QVERIFY(requests.put(call("smu1.voltage", "still taken", performed)));
        QCOMPARE(requests.take().size(), 2);
        QVERIFY(requests.closeIfIdle());
        QVERIFY(!requests.put(call("smu1.voltage", "refused", performed)));
    }

    // Each request sets stopRequested plus only its own reason; a plain stop sets no reason at
    // all.
    void eachRequestSetsItsReasonAndStop()
    {
        LoopRequests disconnect;
        QVERIFY(disconnect.requestDisconnect());
        QVERIFY(disconnect.stopRequested());
        QVERIFY(disconnect.disconnectRequested());
        QVERIFY(!disconnect.resetRequested());

        LoopRequests reset;
        QVERIFY(reset.requestReset());
        QVERIFY(reset.stopRequested());
        QVERIFY(reset.resetRequested());
        QVERIFY(!reset.disconnectRequested());

        LoopRequests stop;
        QVERIFY(stop.requestStop());
        QVERIFY(stop.stopRequested());
        QVERIFY(!stop.disconnectRequested() && !stop.resetRequested());
    }

    // Another thread takes while this one puts: every call is taken exactly once, in order.
    void callsPutWhileTakingAreNeitherLostNorDoubled()
    {
        LoopRequests requests;
        constexpr int count = 2000;
        QList<int> taken;
        // The loop thread spins on take until it has collected count calls; taken is touched only
        // by this thread until join, so the later comparison reads a finished list.
        std::thread loop([&] {
            while (taken.size() < count) {
                for (const PendingCall& waiting : requests.take()) {
                    taken << waiting.key.toInt();
                }
            }
        });
        for (int i = 0; i < count; ++i) {
            // Keys are distinct index strings, so none replaces another; they race with the takes
            // on the other thread.
            QVERIFY(requests.put(PendingCall{QString::number(i), [] {}, false}));
        }
        loop.join();
        QList<int> expected(count);
        // Fills expected with 0 to 1999, the put order, so any lost, doubled or reordered call
        // fails the comparison.
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(taken, expected);
    }
};

QTEST_GUILESS_MAIN(TestLoopRequests)
#include "test_loop_requests.moc"
