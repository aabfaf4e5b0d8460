/*
 * Checks util::Worker, which runs an operation on a thread pool and reports through a
 * WorkerSignals object: progress as data and message, the return value as result, a failure as
 * error or comm_error, and then finished. WorkerRecorder turns each signal into a line of text in
 * the order it arrives, and run starts one worker, waits for finished and drains the event queue
 * so the list is complete. The tests check that each kind of thrown value goes to the right signal
 * with its title, that progress sent before the outcome keeps its order, and that finished always
 * comes last.
 */
#include "util/Failures.h"
#include "util/Worker.h"

#include <QStringList>
#include <QTest>
#include <QThreadPool>

#include <functional>
#include <stdexcept>

using Operation = std::function<QVariant()>;
// Lets a std::function be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(Operation)

namespace {

// Receives a worker's signals on this thread, as the GUI does: by queued connection.
class WorkerRecorder : public QObject {
public:
    // With this as the context object, each lambda runs on the recorder's thread, so signals
    // emitted from a pool thread arrive as queued events and events is only ever touched on the
    // test thread.
    explicit WorkerRecorder(const util::WorkerSignals* workerSignals)
    {
        connect(workerSignals, &util::WorkerSignals::data, this,
                [this](const QVariant& value) { events << QStringLiteral("data ") + value.toString(); });
        connect(workerSignals, &util::WorkerSignals::message, this,
                [this](const QString& text) { events << QStringLiteral("message ") + text; });
        connect(workerSignals, &util::WorkerSignals::result, this,
                [this](const QVariant& value) { events << QStringLiteral("result ") + value.toString(); });
        // error and comm_error both store their ErrorInfo in error; a later failure would replace
        // an earlier one.
        connect(workerSignals, &util::WorkerSignals::error, this, [this](const util::ErrorInfo& info) {
            events << QStringLiteral("error ") + info.title;
            error = info;
        });
        connect(workerSignals, &util::WorkerSignals::comm_error, this, [this](const util::ErrorInfo& info) {
            events << QStringLiteral("comm_error ") + info.title;
            error = info;
        });
        connect(workerSignals, &util::WorkerSignals::finished, this, [this] { events << QStringLiteral("finished"); });
    }

    bool finished() const { return events.contains(QStringLiteral("finished")); }

    QStringList events;
    util::ErrorInfo error;
};

}  // namespace

class TestWorker : public QObject {
    Q_OBJECT

private:
    // A pool of the test's own, so waitForDone waits for these workers only.
    QThreadPool m_pool;

    QStringList run(const util::Worker::Operation& operation, util::ErrorInfo* error = nullptr)
    {
        auto* worker = new util::Worker(operation);
        // The recorder is connected before the worker starts, so no early signal is missed.
        WorkerRecorder recorder(worker->signalsObject());
        m_pool.start(worker);
        // qWaitFor keeps processing events while it waits up to 5 s; if finished never comes, the
        // single line returned makes the comparison fail visibly.
        if (!QTest::qWaitFor([&] { return recorder.finished(); }, 5000)) {
            return {QStringLiteral("never finished")};
        }
        // Nothing may follow `finished`: whatever the worker still emitted is delivered now.
        m_pool.waitForDone();
        QCoreApplication::processEvents();
        // Callers that want the failure's details pass a pointer; others pass nothing.
        if (error != nullptr) {
            *error = recorder.error;
        }
        return recorder.events;
    }

private slots:
    void outcomesAreSortedAndFinishedComesLast_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("expected");

        // A plain return gives result with the value, then finished.
        QTest::newRow("a return value") << Operation([] { return QVariant(42); })
                                        << QStringList{"result 42", "finished"};
        // Link failures such as ConnectionError go to comm_error, titled with the exception's
        // class name.
        QTest::newRow("no values from a channel") << Operation([]() -> QVariant {
            throw util::ConnectionError(QStringLiteral("Error measuring smu1: measure returned no values."));
        }) << QStringList{"comm_error ConnectionError", "finished"};
        QTest::newRow("a serial port that went away")
            << Operation([]() -> QVariant { throw util::SerialPortError(QStringLiteral("could not open port COM7")); })
            << QStringList{"comm_error SerialPortError", "finished"};
        QTest::newRow("a zero voltage step") << Operation([]() -> QVariant {
            throw util::BadArgument(QStringLiteral("The voltage step must not be zero."));
        }) << QStringList{"error BadArgument", "finished"};
        // The unit answered garbage: the link, not the operation, is at fault.
        QTest::newRow("a reply that is not text")
            << Operation([]() -> QVariant { throw util::ReplyEncodingError(QStringLiteral("junk")); })
            << QStringList{"comm_error ReplyEncodingError", "finished"};
        // A file's encoding that cannot hold the text: the unit is not at fault.
        QTest::newRow("text a file cannot hold")
            << Operation([]() -> QVariant { throw util::EncodingError(QStringLiteral("not in Latin-1")); })
            << QStringList{"error EncodingError", "finished"};
        // A standard exception is still reported, through error, titled with its type name.
        QTest::newRow("a failure that is not ours")
            << Operation([]() -> QVariant { throw std::runtime_error("out of range"); })
            << QStringList{"error std::runtime_error", "finished"};
        // A thrown value that is not an exception at all is reported as UnknownError.
        QTest::newRow("not even an exception")
            << Operation([]() -> QVariant { throw 7; }) << QStringList{"error UnknownError", "finished"};
    }

    void outcomesAreSortedAndFinishedComesLast()
    {
        QFETCH(Operation, operation);
        QFETCH(QStringList, expected);
        // Adapts the table's argument-free operation to Worker::Operation, which also receives the
        // WorkerSignals.
        QCOMPARE(run([operation](util::WorkerSignals&) { return operation(); }), expected);
    }

    void errorInfoCarriesTheFailureAndWhereItBegan()
    {
        util::ErrorInfo error;
        run(
            [](util::WorkerSignals&) -> QVariant {
                throw util::ConnectionError(QStringLiteral("Error measuring smu2: measure returned no values."));
            },
            &error);
        QCOMPARE(error.title, QStringLiteral("ConnectionError"));
        QCOMPARE(error.message, QStringLiteral("Error measuring smu2: measure returned no values."));
        // The trace holds more than two lines and ends with "Title: message", as the last line
        // shows.
        QVERIFY(error.trace.size() > 2);
        QCOMPARE(error.trace.last(),
                 QStringLiteral("ConnectionError: Error measuring smu2: measure returned no values."));
    }

    void progressFromTheOperationArrivesBeforeItsOutcome()
    {
        // Signals emitted inside the operation are queued before result and finished, so they
        // arrive in the order sent.
        const QStringList events = run([](util::WorkerSignals& workerSignals) {
            for (int i = 1; i <= 3; ++i) {
                emit workerSignals.data(QVariant(i));
            }
            emit workerSignals.message(QStringLiteral("halfway"));
            return QVariant(QStringLiteral("done"));
        });
        QCOMPARE(events, (QStringList{"data 1", "data 2", "data 3", "message halfway", "result done", "finished"}));
    }

    void progressBeforeAFailureIsKept()
    {
        const QStringList events = run([](util::WorkerSignals& workerSignals) -> QVariant {
            emit workerSignals.data(QVariant(1));
            // The data point sent before the throw is still delivered, ahead of the failure.
            throw util::ConnectionError(QStringLiteral("Connection refused"));
        });
        QCOMPARE(events, (QStringList{"data 1", "comm_error ConnectionError", "finished"}));
    }
};

// Builds a main with a QCoreApplication; queued signal delivery needs only its event loop.
QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
