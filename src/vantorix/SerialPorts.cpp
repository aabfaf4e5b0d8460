/*
 * Lists the platform's candidate serial port names and keeps those that open now. On Windows the
 * candidates are the names COM1 to COM256; on Linux, Cygwin and macOS they are device files in
 * /dev chosen by a wildcard and then a stricter expression, in name order. serialPorts feeds the
 * candidates to openablePorts.
 */
#include "vantorix/SerialPorts.h"

#include "util/Failures.h"
#include "vantorix/SerialConnection.h"

#include <QDir>
#include <QRegularExpression>

namespace vantorix {

QStringList serialPortCandidates()
{
#if defined(Q_OS_WIN)
    QStringList names;
    for (int i = 1; i <= 256; ++i) {
        names << QStringLiteral("COM%1").arg(i);
    }
    return names;
#elif defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN) || defined(Q_OS_MACOS)
#if defined(Q_OS_MACOS)
    const QStringList filters{QStringLiteral("tty.usb*")};
    const QRegularExpression shape(QStringLiteral("^tty\\.usb.*$"));
#else
    const QStringList filters{QStringLiteral("tty*")};
    // The character required after "tty" leaves out /dev/tty itself.
    const QRegularExpression shape(QStringLiteral("^tty[A-Za-z0-9].*$"));
#endif
    QStringList names;
    const QDir dev(QStringLiteral("/dev"));
    // QDir::System is needed because device files are not regular files and would otherwise not be
    // listed.
    for (const QString& name : dev.entryList(filters, QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (shape.match(name).hasMatch()) {
            names << dev.filePath(name);
        }
    }
    return names;
#else
    throw util::BadArgument(QStringLiteral("Unsupported platform"));
#endif
}

QStringList openablePorts(const QStringList& candidates)
{
    QStringList result;
    // Probing leaves each port's settings alone: among the candidates are consoles and
    // ports that other programs have set up.
    for (const QString& name : candidates) {
        // canOpen opens, locks and closes each candidate, so a port locked by another user of this
        // program is left out.
        if (SerialConnection::canOpen(name)) {
            result << name;
        }
    }
    return result;
}

QStringList serialPorts()
{
    return openablePorts(serialPortCandidates());
}

}  // namespace vantorix
