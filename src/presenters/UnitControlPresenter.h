#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThreadPool;

namespace models {
class KelvraSMU;
}

// Performs the unit-wide switches (fan, indicator LEDs, shutter) and the reset for the main
// window. It offers the operations and signals the control panel presenter offers for them,
// so that the main window's wiring moves over unchanged once that presenter measures:
// with no measurement loop, a setting change runs at once on the GUI thread and the reset
// runs as the measurement loop's one-off reset task on the thread pool.
//
// Threads: everything is called on the GUI thread. The reset task is the only user of the
// unit while it runs (the tool bar is disabled); its outcome comes back by queued signal.
class UnitControlPresenter : public QObject {
    Q_OBJECT

public:
    using Operation = std::function<void(models::KelvraSMU&)>;

    // The pool must outlive the presenter's tasks (the main window drains it first).
    explicit UnitControlPresenter(QThreadPool& thread_pool, QObject* parent = nullptr);

    void connectToSmu(std::shared_ptr<models::KelvraSMU> smu);
    // Stops using the unit: later setting changes are refused until the next connection.
    void startDisconnect();
    // Performs the operation on the unit now. A communication failure, whatever the
    // setting, is logged with its trace and reported through comm_error_signal.
    void changeSetting(const Operation& operation);
    // Switches all channels off and resets the unit on the pool; reset_signal with the
    // unit's address when done, reset_error_signal when it failed.
    void startReset();

    bool isConnected() const { return m_connected && m_smu != nullptr; }

signals:
    void comm_error_signal();
    void reset_signal(const QString& address);
    void reset_error_signal();

private:
    QThreadPool& m_threadPool;
    std::shared_ptr<models::KelvraSMU> m_smu;
    bool m_connected = false;
};
