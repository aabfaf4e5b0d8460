#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs quillon-sim for a test: on its own loopback address, with a command log in a
// temporary directory of its own, so that the test can assert the exact commands the unit
// received. Stopped (and its serial link removed) when the object goes.
class SimProcess {
public:
    explicit SimProcess(QString address, QStringList extraArguments = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the simulator and waits up to 5 s for it to listen; false (with a warning
    // that says why) when it does not come up.
    bool start();
    // Ends the simulator (SIGTERM, so that it cleans up; SIGKILL if that does not work) and
    // waits for it.
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    QString address() const { return m_address; }
    QString logFilePath() const;

    // The commands received so far, in order, since the last clearCommandLog(). A set
    // command gets no reply: the client is done with it before the unit has read it, so a
    // test that has just sent one waits for it (below) before it reads or clears the log.
    // A reply, on the other hand, means that everything sent before it is in the log.
    QStringList commandLog() const;
    // The last `count` commands of commandLog(), or all of them when there are fewer.
    QStringList lastCommands(qsizetype count) const;
    void clearCommandLog();
    // Waits, processing events, until `command` is in commandLog(), then clears the log;
    // false (the log left as it was) when it does not arrive in time.
    bool clearCommandLogAfter(const QString& command, int timeoutMs = 5000);
    // Waits, processing events, until commandLog() holds at least `count` commands.
    bool waitForCommandCount(qsizetype count, int timeoutMs = 5000);
    // Waits, processing events, until `command` is in commandLog().
    bool waitForCommand(const QString& command, int timeoutMs = 5000);

private:
    QStringList allLoggedCommands() const;

    QString m_address;
    QStringList m_extraArguments;
    QTemporaryDir m_directory;
    QProcess m_process;
    int m_skippedCommands = 0;
};
