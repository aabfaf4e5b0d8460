/*
 * Starts the simulator. It builds the unit from the command-line options and serves it on TCP and
 * on the discovery port, and on a serial device when a link is named. It then runs the event loop
 * until a shutdown signal quits it. Any set-up step that fails prints one message on stderr and
 * ends the program with status 1 before the loop starts.
 */
#include "CommandInterpreter.h"
#include "CommandLog.h"
#include "DiscoveryResponder.h"
#include "FaultInjector.h"
#include "PtyUnitServer.h"
#include "ShutdownSignals.h"
#include "SimOptions.h"
#include "SimUnit.h"
#include "TcpUnitServer.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {
// Prefixes the program name and returns the exit status, so each failure reads `return fail(...)`.
int fail(const QString& message)
{
    std::fprintf(stderr, "quillon-sim: %s\n", qPrintable(message));
    return 1;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillon-sim"));
    const SimOptions options = SimOptions::fromArguments(QCoreApplication::arguments());

    ShutdownSignals shutdown;
    QObject::connect(&shutdown, &ShutdownSignals::shutdownRequested, &app, &QCoreApplication::quit);

    CommandLog log(options.commandLogPath);
    // A command log that is asked for but cannot be opened stops the start. With no log requested,
    // the run goes on without one.
    if (log.isRequested() && !log.isOpen()) {
        return fail(
            QStringLiteral("cannot open the command log %1: %2").arg(options.commandLogPath, log.errorString()));
    }
    CommandInterpreter interpreter(options.identity, options.loads, Noise(options.noise, options.seed),
                                   options.transistor);
    const FaultInjector faults(options.faults);
    SimUnit unit(interpreter, log, faults, options.resetTimeMs, options.verbose);

    TcpUnitServer tcp(unit, options.address, options.port, options.idleGap);
    if (!tcp.listen()) {
        return fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(options.address.toString())
                        .arg(options.port)
                        .arg(tcp.errorString()));
    }
    DiscoveryResponder discovery(unit, options.address, options.discoveryPort, options.verbose);
    if (!discovery.bind()) {
        return fail(QStringLiteral("cannot bind %1:%2 for discovery: %3")
                        .arg(options.address.toString())
                        .arg(options.discoveryPort)
                        .arg(discovery.errorString()));
    }
    // The serial server is held through a pointer so that it exists only when a link is named. It
    // lives until exec() returns.
    std::unique_ptr<PtyUnitServer> serial;
    if (!options.serialLink.isEmpty()) {
        serial = std::make_unique<PtyUnitServer>(unit, options.serialLink, options.serialBaud, options.idleGap);
        QString error;
        if (!serial->open(&error)) {
            return fail(error);
        }
        if (options.verbose) {
            std::fprintf(stderr, "quillon-sim: serial port %s linked at %s\n", qPrintable(serial->devicePath()),
                         qPrintable(serial->linkPath()));
        }
    }

    if (options.verbose && options.transistor) {
        std::fprintf(stderr, "quillon-sim: a transistor's drain on smu1, its gate on smu2\n");
    } else if (options.verbose) {
        std::fprintf(stderr, "quillon-sim: loads %s on smu1, %s on smu2\n", qPrintable(options.loads[0].description()),
                     qPrintable(options.loads[1].description()));
    }
    // The ready line is flushed at once. A stdout that is a pipe is fully buffered, so a process
    // waiting for this line would otherwise not see it until the program exits.
    std::printf("quillon-sim ready %s\n", qPrintable(options.address.toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
