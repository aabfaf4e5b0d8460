#include "cli/UnitAccess.h"

#include "cli/CliFailures.h"
#include "cli/Console.h"
#include "cli/FailureSorting.h"
#include "models/ChannelSwitchOff.h"
#include "vantorix/PortPermissionError.h"

#include <exception>

namespace cli {

std::shared_ptr<models::KelvraSMU> openUnit(const QString& address)
{
    try {
        return talkingToUnit([&address] { return std::make_shared<models::KelvraSMU>(address); });
    } catch (const UnitReplyError& failure) {
        throw UnitReplyError(QStringLiteral("the unit at %1 does not answer as a source-measure unit: %2")
                                 .arg(address, failure.message()));
    } catch (const vantorix::PortPermissionError& failure) {
        throw vantorix::PortPermissionError(
            QStringLiteral("cannot open the unit at %1: %2").arg(address, failure.message()), failure.hint());
    } catch (const util::SerialPortError& failure) {
        throw util::SerialPortError(QStringLiteral("cannot open the unit at %1: %2").arg(address, failure.message()));
    } catch (const util::CommunicationError& failure) {
        throw util::ConnectionError(QStringLiteral("cannot reach the unit at %1: %2").arg(address, failure.message()));
    }
}

void requireFitted(const models::KelvraSMU& smu, const QString& channel)
{
    const bool secondChannel = channel == QLatin1String("smu2") || channel == QLatin1String("vsense2");
    if (secondChannel && smu.boardType() == QLatin1String("half")) {
        throw UsageError(QStringLiteral("%1 is not fitted on the half board at %2").arg(channel, smu.address()));
    }
}

bool switchAllOff(models::KelvraSMU& smu, const Console& console)
{
    const models::SwitchOffOutcome outcome = models::switchEveryChannelOff(smu);
    if (!outcome.succeeded()) {
        QString reason;
        try {
            std::rethrow_exception(outcome.firstFailure);
        } catch (const std::exception& failure) {
            reason = failureMessage(failure);
        } catch (...) {
            reason = QStringLiteral("unknown failure");
        }
        console.error(
            QStringLiteral("could not switch %1 off: %2").arg(outcome.failed.join(QStringLiteral(", ")), reason));
    }
    return outcome.succeeded();
}

}  // namespace cli
