#pragma once

#include "util/WorkerSignals.h"

#include <QRunnable>
#include <QVariant>

#include <functional>

namespace util {

// Runs one operation on a thread pool and reports its outcome through WorkerSignals:
// the return value as `result`, a communication failure as `comm_error`, any other
// failure as `error`, and `finished` in every case. The operation gets the worker's own
// signals object, so it can report progress on `data` or `message`.
//
// Threads: construct and connect on the GUI thread, then hand the worker to
// QThreadPool::start (the pool deletes it after run). Connect receivers on the GUI thread
// with the default or a queued connection. The signals object outlives the worker until
// the GUI thread's event loop has delivered what was emitted. The worker holds no lock:
// whatever the operation shares with other threads is its own business.
class Worker : public QRunnable {
public:
    // Everything the operation needs besides the signals is bound into it by the caller.
    using Operation = std::function<QVariant(WorkerSignals&)>;

    explicit Worker(Operation func);
    ~Worker() override;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The worker's signals ("signals" itself is a Qt keyword).
    WorkerSignals* signalsObject() const { return m_signals; }

    void run() override;

private:
    Operation m_func;
    WorkerSignals* m_signals;
};

}  // namespace util
