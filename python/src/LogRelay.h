#pragma once

#include <QString>
#include <QtGlobal>

#include <deque>
#include <mutex>

namespace pyquillon {

// The core libraries log through Qt's message handler from whichever thread they run on;
// a script expects those records in Python's `logging`, under the logger "quillon". The
// handler only queues them (it may run on a pool thread, without the interpreter lock);
// the calling thread hands them on to `logging` once it holds the lock again.
class LogRelay {
public:
    // Installs the handler for the whole process; once, at import.
    static void install();
    // Hands the queued records to logging.getLogger("quillon"). With the interpreter lock.
    static void flush();

private:
    struct Record {
        QtMsgType type;
        QString category;
        QString message;
    };

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    static std::mutex s_mutex;
    static std::deque<Record> s_records;
    static std::size_t s_dropped;
};

}  // namespace pyquillon
