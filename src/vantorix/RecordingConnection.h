#pragma once

#include "vantorix/Connection.h"

#include <memory>

namespace vantorix {

class CommandRecorder;

// A connection that hands every command to a CommandRecorder and reads its scripted
// replies, so that tests see exact command sequences without a unit.
class RecordingConnection : public Connection {
public:
    explicit RecordingConnection(std::shared_ptr<CommandRecorder> recorder);
    ~RecordingConnection() override;

    QString read(bool wait) override;
    void write(const QString& text) override;
    void close() override;
    QString description() const override { return QStringLiteral("recording connection"); }
    bool isOpen() const { return m_open; }

private:
    std::shared_ptr<CommandRecorder> m_recorder;
    QString m_lastCommand;
    bool m_open = true;
};

}  // namespace vantorix
