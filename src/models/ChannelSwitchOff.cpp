/*
 * Switches the four channels of a KelvraSMU off one command at a time, catching each failure so
 * that one channel's error does not stop the others, and records the result in a SwitchOffOutcome.
 * switchEveryChannelOff puts the channels named in `first` ahead of the rest and stops contacting
 * the unit after a communication failure. switchEachChannelOff tries all four in a fixed order
 * whatever happens. channelsOn lists the channels the unit model reports as enabled, using the
 * same command words that `first` takes.
 */
#include "models/ChannelSwitchOff.h"

#include "util/CommunicationFailure.h"
#include "util/LogTraceback.h"

#include <QLoggingCategory>

#include <functional>
#include <utility>

namespace models {

namespace {
Q_LOGGING_CATEGORY(lcChannelSwitchOff, "models.ChannelSwitchOff")
}  // namespace

SwitchOffOutcome switchEveryChannelOff(KelvraSMU& smu, const QStringList& first) noexcept
{
    // Each name is both the word matched against `first` and the word reported in `failed` and
    // `untried`.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"smu1", [&smu] { smu.smu1().setEnabled(false); }},
        {"smu2", [&smu] { smu.smu2().setEnabled(false); }},
        {"vsense1", [&smu] { smu.vsense1().setEnabled(false); }},
        {"vsense2", [&smu] { smu.vsense2().setEnabled(false); }},
    };
    QList<const std::pair<const char*, std::function<void()>>*> order;
    // Two passes over the table in its own order: the first pass takes the names in `first`, the
    // second takes the rest. For example, first = {"vsense2", "smu1"} gives smu1, vsense2, smu2,
    // vsense1. Unknown or repeated names in `first` add no steps, since each step is tested once
    // per pass.
    for (const bool wantedFirst : {true, false}) {
        for (const auto& step : steps) {
            if (first.contains(QLatin1String(step.first)) == wantedFirst) {
                // Points into `steps`, which lives until the function returns.
                order << &step;
            }
        }
    }
    SwitchOffOutcome outcome;
    bool unitGone = false;
    for (const auto* step : order) {
        const QString channel = QLatin1String(step->first);
        // Once the unit is judged gone, the remaining channels get no command and are listed as
        // both failed and untried.
        if (unitGone) {
            outcome.failed << channel;
            outcome.untried << channel;
            continue;
        }
        try {
            step->second();
        } catch (const std::exception& failure) {
            util::logTraceback(lcChannelSwitchOff(), failure);
            outcome.failed << channel;
            // Only the earliest exception is kept; later ones are only logged and listed.
            if (!outcome.firstFailure) {
                outcome.firstFailure = std::current_exception();
            }
            // This is the only place the flag is set. Once it is true, the check above skips every
            // later step, so it cannot be reset.
            unitGone = util::isCommunicationFailure(failure);
        } catch (...) {
            outcome.failed << channel;
            if (!outcome.firstFailure) {
                outcome.firstFailure = std::current_exception();
            }
        }
    }
    return outcome;
}

SwitchOffOutcome switchEachChannelOff(KelvraSMU& smu) noexcept
{
    // An SMU channel that is off costs nothing; a Vsense channel is always told, as the
    // unit's own switch-off does.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"smu1", [&smu] { smu.smu1().setEnabled(false); }},
        {"smu2", [&smu] { smu.smu2().setEnabled(false); }},
        {"vsense1", [&smu] { smu.vsense1().setEnabled(false); }},
        {"vsense2", [&smu] { smu.vsense2().setEnabled(false); }},
    };
    SwitchOffOutcome outcome;
    // All four are tried in table order whatever became of the earlier ones, so `untried` always
    // stays empty here.
    for (const auto& [name, step] : steps) {
        try {
            step();
        } catch (const std::exception& failure) {
            util::logTraceback(lcChannelSwitchOff(), failure);
            outcome.failed << QLatin1String(name);
            if (!outcome.firstFailure) {
                outcome.firstFailure = std::current_exception();
            }
        } catch (...) {
            outcome.failed << QLatin1String(name);
            if (!outcome.firstFailure) {
                outcome.firstFailure = std::current_exception();
            }
        }
    }
    return outcome;
}

// The order is always smu1, smu2, vsense1, vsense2, and the list is empty when none is enabled.
QStringList channelsOn(const KelvraSMU& smu)
{
    QStringList on;
    if (smu.smu1().enabled()) {
        on << QStringLiteral("smu1");
    }
    if (smu.smu2().enabled()) {
        on << QStringLiteral("smu2");
    }
    if (smu.vsense1().enabled()) {
        on << QStringLiteral("vsense1");
    }
    if (smu.vsense2().enabled()) {
        on << QStringLiteral("vsense2");
    }
    return on;
}

}  // namespace models
