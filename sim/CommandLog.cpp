#include "CommandLog.h"

CommandLog::CommandLog(const QString& path) : m_file(path)
{
    if (!path.isEmpty()) {
        // Append mode writes at the end even after someone else truncated the file.
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }
}

void CommandLog::append(const QByteArray& command)
{
    if (!m_file.isOpen()) {
        return;
    }
    QByteArray line = command;
    line.replace('\n', "\\n").replace('\r', "\\r");
    line.append('\n');
    m_file.write(line);
}
