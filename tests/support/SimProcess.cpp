/*
 * Runs the simulator as a child process on one address, waits for its ready line, and reads the
 * commands it logs to a file in its own temporary directory. start clears the old log. commandLog
 * and the other readers re-read the file on every call and skip the lines counted by
 * clearCommandLog, which only moves a mark and never edits the file. The wait helpers poll that
 * log while the event loop runs. stop, also run on destruction, terminates the process and then
 * kills it.
 */
#include "support/SimProcess.h"

#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <algorithm>

SimProcess::SimProcess(QString address, QStringList extraArguments)
    : m_address(std::move(address)), m_extraArguments(std::move(extraArguments))
{
    // The simulator's complaints belong in the test's output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimProcess::~SimProcess()
{
    // Ensures no simulator outlives this object.
    stop();
}

QString SimProcess::logFilePath() const
{
    return m_directory.filePath(QStringLiteral("commands.log"));
}

bool SimProcess::start()
{
    // A second start is harmless: the running process keeps its log and its mark.
    if (isRunning()) {
        return true;
    }
    if (!m_directory.isValid()) {
        qWarning("SimProcess: no temporary directory for the command log");
        return false;
    }
    // The old log is removed and the mark reset, so a restart counts from zero lines.
    QFile::remove(logFilePath());
    m_skippedCommands = 0;
    QStringList arguments{QStringLiteral("--address"), m_address, QStringLiteral("--log-commands"), logFilePath()};
    arguments += m_extraArguments;
    m_process.start(testpaths::simulator(), arguments);
    if (!m_process.waitForStarted(5000)) {
        qWarning("SimProcess: cannot start %s: %s", qPrintable(testpaths::simulator()),
                 qPrintable(m_process.errorString()));
        return false;
    }
    // Readiness means this exact line appears on standard output within 5 seconds overall.
    const QByteArray readyLine = "quillon-sim ready " + m_address.toUtf8();
    QByteArray output;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        output += m_process.readAllStandardOutput();
        if (output.contains(readyLine)) {
            return true;
        }
        if (m_process.state() == QProcess::NotRunning) {
            break;
        }
        // max keeps each wait at least 1 ms, since remainingTime can reach 0 just before the
        // deadline expires.
        m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    qWarning("SimProcess: quillon-sim on %s did not come up (exit code %d, output '%s')", qPrintable(m_address),
             m_process.exitCode(), output.constData());
    // A process that started but never became ready is stopped before start reports failure.
    stop();
    return false;
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    // Terminate gets 3 seconds, then kill gets another 3.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QStringList SimProcess::allLoggedCommands() const
{
    QFile file(logFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList commands;
    const QByteArray content = file.readAll();
    qsizetype start = 0;
    qsizetype end = 0;
    // Only whole lines: the simulator may be writing the next one right now.
    while ((end = content.indexOf('\n', start)) >= 0) {
        // A trailing partial line is dropped; for example "a\nb" gives only "a".
        commands.append(QString::fromUtf8(content.mid(start, end - start)));
        start = end + 1;
    }
    return commands;
}

QStringList SimProcess::commandLog() const
{
    // Lines before the last clear are dropped; a mark at or beyond the end gives an empty list.
    return allLoggedCommands().mid(m_skippedCommands);
}

QStringList SimProcess::lastCommands(qsizetype count) const
{
    const QStringList commands = commandLog();
    // For example, with 5 commands and a count of 3 this returns from index 2; a count larger than
    // the size returns all of them.
    return commands.mid(std::max<qsizetype>(0, commands.size() - count));
}

void SimProcess::clearCommandLog()
{
    // Marks the current length as skipped, so only later commands count.
    m_skippedCommands = static_cast<int>(allLoggedCommands().size());
}

bool SimProcess::clearCommandLogAfter(const QString& command, int timeoutMs)
{
    if (!waitForCommand(command, timeoutMs)) {
        return false;
    }
    clearCommandLog();
    return true;
}

bool SimProcess::waitForCommandCount(qsizetype count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return commandLog().size() >= count; }, timeoutMs);
}

bool SimProcess::waitForCommand(const QString& command, int timeoutMs)
{
    // Re-reads the log file on every poll until the command shows up or the timeout passes.
    return QTest::qWaitFor([&] { return commandLog().contains(command); }, timeoutMs);
}
