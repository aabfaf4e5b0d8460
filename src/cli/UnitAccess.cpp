/*
 * Wraps the blocking session's opening and closing for the commands. openUnit runs session.open
 * through talkingToUnit and rethrows each failure with the address in its message. requireFitted
 * refuses second channels on a half board. closeUnit closes the session with the run's switched-on
 * channels and turns a partial failure into a console note through switchOffMessage.
 */
#include "cli/UnitAccess.h"

#include "cli/CliFailures.h"
#include "cli/Console.h"
#include "cli/FailureSorting.h"
#include "models/BoardType.h"
#include "models/ConnectionRule.h"
#include "vantorix/PortPermissionError.h"

#include <QFileInfo>

#include <exception>

namespace cli {

models::SmuProperties openUnit(models::BlockingSession& session, const QString& address)
{
    // Where one failure type derives from another, the earlier clause takes it first. A
    // port-permission failure keeps its hint, and any communication failure left over is rethrown
    // as a ConnectionError.
    try {
        return talkingToUnit([&] { return session.open(address); });
    } catch (const UnitReplyError& failure) {
        throw UnitReplyError(QStringLiteral("the unit at %1 does not answer as a source-measure unit: %2")
                                 .arg(address, failure.message()));
    } catch (const vantorix::PortPermissionError& failure) {
        throw vantorix::PortPermissionError(
            QStringLiteral("cannot open the unit at %1: %2").arg(address, failure.message()), failure.hint());
    } catch (const util::SerialPortError& failure) {
        throw util::SerialPortError(QStringLiteral("cannot open the unit at %1: %2").arg(address, failure.message()));
    } catch (const util::CommunicationError& failure) {
        QString message = QStringLiteral("cannot reach the unit at %1: %2").arg(address, failure.message());
        // Only a path that was taken for a host name: the user meant a serial port. One that
        // was opened as a port (/dev/pts/0) failed as a port, and the hint would mislead.
        if (!models::isSerialPortAddress(address) && address.contains(QLatin1Char('/')) && QFileInfo::exists(address)) {
            message += QStringLiteral(" (a serial port outside /dev is given as --serial %1)").arg(address);
        }
        throw util::ConnectionError(message);
    }
}

void requireFitted(const models::SmuProperties& properties, const QString& address, const QString& channel)
{
    // Only "smu2" and "vsense2" are checked; any other channel, "unit" included, passes on every
    // board.
    const bool secondChannel = channel == QLatin1String("smu2") || channel == QLatin1String("vsense2");
    if (secondChannel && properties.board_type == models::HALF_BOARD) {
        throw UsageError(QStringLiteral("%1 is not fitted on the half board at %2").arg(channel, address));
    }
}

QString switchOffMessage(const models::SwitchOffOutcome& outcome, const QStringList& switchedOn)
{
    // This reason stands when the outcome carries no exception; otherwise the first failure is
    // rethrown only to read its message.
    QString reason = QStringLiteral("the unit did not answer in time");
    if (outcome.firstFailure) {
        try {
            std::rethrow_exception(outcome.firstFailure);
        } catch (const std::exception& failure) {
            reason = failureMessage(failure);
        } catch (...) {
            reason = QStringLiteral("unknown failure");
        }
    }
    // Named: the channels asked that failed, and of those never asked only the run's own.
    QStringList tried;
    QStringList untried;
    // Example: failed is smu1, smu2 and vsense1, untried is smu2 and vsense1, and switchedOn is
    // smu2. Then tried holds smu1 and untried holds smu2, giving "could not switch smu1 off:
    // <reason>; smu2 not tried, as the unit no longer answers". vsense1 is left out because this
    // run never switched it on.
    for (const QString& channel : outcome.failed) {
        if (!outcome.untried.contains(channel)) {
            tried << channel;
        } else if (switchedOn.contains(channel)) {
            untried << channel;
        }
    }
    QString message = QStringLiteral("could not switch %1 off: %2").arg(tried.join(QStringLiteral(", ")), reason);
    // With no tried channel, the untried ones lead the message instead, and their trailing clause
    // is dropped so they are not named twice.
    if (tried.isEmpty()) {
        message = QStringLiteral("could not switch %1 off: %2").arg(untried.join(QStringLiteral(", ")), reason);
        untried.clear();
    }
    if (!untried.isEmpty()) {
        message +=
            QStringLiteral("; %1 not tried, as the unit no longer answers").arg(untried.join(QStringLiteral(", ")));
    }
    return message;
}

bool closeUnit(models::BlockingSession& session, const Console& console, const QStringList& switchedOn)
{
    // close gets the run's channels so they go off first; a failure becomes a console note and a
    // false result, never an exception.
    const models::SwitchOffOutcome outcome = session.close(switchedOn);
    if (!outcome.succeeded()) {
        console.error(switchOffMessage(outcome, switchedOn));
    }
    return outcome.succeeded();
}

}  // namespace cli
