#pragma once

#include "util/ErrorInfo.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace util {

// What a pooled Worker reports back. The object lives on the thread that created the
// worker (the GUI thread); its signals are emitted on the pool thread, so receivers on the
// GUI thread get them by queued connection, every payload a copy.
//
// Order: any number of `data` and `message`, then exactly one of `result`, `error` and
// `comm_error`, then `finished`, always last.
class WorkerSignals : public QObject {
    Q_OBJECT

public:
    explicit WorkerSignals(QObject* parent = nullptr);

signals:
    void finished();
    void message(const QString& text);
    // Progress of the operation itself, e.g. the IV curve so far.
    void data(const QVariant& value);
    // The operation failed with something other than a communication failure.
    void error(const util::ErrorInfo& info);
    // The operation failed because the unit could not be reached or answered nothing usable.
    void comm_error(const util::ErrorInfo& info);
    // The operation's return value; only when it ended without a failure.
    void result(const QVariant& value);
};

}  // namespace util
