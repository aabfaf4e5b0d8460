#pragma once

#include "models/data_models/AllSmuData.h"
#include "util/ErrorInfo.h"

#include <QObject>

namespace models {

// What a MeasureThread reports. The object lives on the thread that created the task (the
// GUI thread); the signals are emitted on the pool thread, so receivers on the GUI thread
// get them by queued connection, every payload a copy. `finished` is always the last.
class MeasureSignals : public QObject {
    Q_OBJECT

public:
    explicit MeasureSignals(QObject* parent = nullptr);

signals:
    // One sample at the end of every completed pass.
    void data_signal(const models::AllSmuData& data);
    // A communication failure: the unit could not be reached or answered nothing usable.
    void com_error(const util::ErrorInfo& info);
    // Any other failure: a setting the unit did not take, or a fault of the program. The
    // failure is in the log with its trace too.
    void error(const util::ErrorInfo& info);
    // SMU channel 1 or 2 tripped its limit and was switched off.
    void limit_error(int channel);
    // The disconnect request has been carried out: every channel is off.
    void disconnected();
    // The reset request has been carried out.
    void reset();
    void finished();
};

}  // namespace models
