#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QtGlobal>

// Waits until the process has written the line on its standard output; false (with what it
// said) when it ends or takes longer than `timeoutMs` first.
inline bool saysLine(QProcess& process, const QByteArray& line, int timeoutMs = 60000)
{
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains(line + '\n')) {
        if (process.state() != QProcess::Running || clock.elapsed() > timeoutMs) {
            qWarning("The process ended or took too long; it said: %s", said.constData());
            return false;
        }
        process.waitForReadyRead(100);
        said += process.readAllStandardOutput();
    }
    return true;
}
