#pragma once

#include "CommandAssembler.h"
#include "PacedReader.h"
#include "PacedWriter.h"
#include "PtyClientWatcher.h"
#include "ReplySender.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

class SimUnit;

// Serves the unit on a pseudo-terminal that clients open as a serial port. The terminal's
// path is linked at a stable name; the link is removed again when the server goes.
// The server keeps the terminal's client side open itself, so that the line survives every
// client's open and close as a real port would. It watches clients open and close the port:
// the last client's close ends the command being written and discards replies nobody is left
// to read, which would otherwise greet the next client.
class PtyUnitServer : public QObject {
    Q_OBJECT

public:
    PtyUnitServer(SimUnit& unit, QString linkPath, int baud, std::chrono::milliseconds idleGap,
                  QObject* parent = nullptr);
    ~PtyUnitServer() override;

    bool open(QString* error);
    QString devicePath() const { return m_devicePath; }
    QString linkPath() const { return m_linkPath; }

private:
    void readAvailable();
    void readInput();
    void clientOpened();
    void clientClosed();
    void handleCommand(const QByteArray& command);
    void discardStaleReplies();

    SimUnit& m_unit;
    QString m_linkPath;
    QString m_devicePath;
    int m_baud = 0;
    int m_master = -1;
    int m_slave = -1;
    bool m_linked = false;
    int m_clients = 0;
    PtyClientWatcher m_watcher;
    CommandAssembler m_assembler;
    PacedReader m_reader;
    std::unique_ptr<PacedWriter> m_writer;
    std::unique_ptr<ReplySender> m_sender;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
