#include "cli/UnitAccess.h"

#include "cli/CliFailures.h"
#include "cli/Console.h"
#include "cli/FailureSorting.h"
#include "util/CommunicationFailure.h"
#include "util/LogTraceback.h"
#include "vantorix/PortPermissionError.h"

#include <QLoggingCategory>
#include <QStringList>

#include <functional>
#include <utility>

namespace cli {

namespace {
Q_LOGGING_CATEGORY(lcUnitAccess, "cli.UnitAccess")
}  // namespace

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
    // Each channel on its own: one that fails must not keep the others on.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"smu1", [&smu] { smu.smu1().setEnabled(false); }},
        {"smu2", [&smu] { smu.smu2().setEnabled(false); }},
        {"vsense1", [&smu] { smu.vsense1().setEnabled(false); }},
        {"vsense2", [&smu] { smu.vsense2().setEnabled(false); }},
    };
    QStringList failed;
    QString firstReason;
    bool unitGone = false;
    for (const auto& [channel, step] : steps) {
        if (unitGone) {
            // The unit is gone: asking again would only wait for it again.
            failed << QLatin1String(channel);
            continue;
        }
        try {
            step();
        } catch (const std::exception& failure) {
            util::logTraceback(lcUnitAccess(), failure);
            failed << QLatin1String(channel);
            if (firstReason.isEmpty()) {
                firstReason = failureMessage(failure);
            }
            unitGone = util::isCommunicationFailure(failure);
        }
    }
    if (!failed.isEmpty()) {
        console.error(
            QStringLiteral("could not switch %1 off: %2").arg(failed.join(QStringLiteral(", ")), firstReason));
    }
    return failed.isEmpty();
}

}  // namespace cli
