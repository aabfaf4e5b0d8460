/*
 * Checks a set of sweep settings and works out the voltage lists a sweep steps through, before
 * anything is sent to the unit. validate runs every check at once, while voltages and
 * secondaryVoltages rebuild their lists through spread, which repeats the step and length checks,
 * so they refuse a bad step even when validate was not called first. pointsPerCurve builds on
 * voltages. secondaryLabel writes the text a family curve adds to its label, and
 * splitSecondaryLabel reads exactly that shape back.
 */
#include "models/IVSweepPlan.h"

#include "models/SettingBounds.h"
#include "util/Failures.h"
#include "util/NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace models {

namespace {

// Both bounds are inclusive.
void requireCode(int value, int low, int high, const char* what)
{
    if (value < low || value > high) {
        throw util::BadArgument(QStringLiteral("The %1 must be from %2 to %3, not %4.")
                                    .arg(QLatin1String(what))
                                    .arg(low)
                                    .arg(high)
                                    .arg(value));
    }
}

void requireFinite(double value, const char* what)
{
    if (!std::isfinite(value)) {
        throw util::BadArgument(QStringLiteral("The %1 must be a finite number, not %2.")
                                    .arg(QLatin1String(what), util::numberText(value)));
    }
}

// Bounds read as the fields show them (86400, 10.5); the refused value keeps the text it
// would have been sent with.
QString boundText(double bound)
{
    return QString::number(bound);
}

// NaN and infinity pass here and are left to requireFinite, which every caller runs first for the
// same value.
void requireVoltage(double value, const char* what)
{
    if (std::isfinite(value) && std::fabs(value) > MAX_VOLTAGE) {
        throw util::BadArgument(
            QStringLiteral("The %1 must be from %2 V to %3 V, not %4 V.")
                .arg(QLatin1String(what), boundText(-MAX_VOLTAGE), boundText(MAX_VOLTAGE), util::numberText(value)));
    }
}

// One list of evenly spread voltages, start to end inclusive, and the words that name its
// values in a refusal.
struct Range {
    // The first value of the list; with end, the direction comes from their difference and not
    // from the sign of step.
    double start;
    double end;
    double step;
    const char* stepName;
    // The longest list allowed, and the word for what it counts in the refusal text.
    qsizetype most;
    const char* counted;
};

Range mainRange(const IVCurveSettings& settings)
{
    return {settings.start_voltage, settings.end_voltage,    settings.step_voltage,
            "voltage step",         IVSweepPlan::MAX_POINTS, "points"};
}

Range secondaryRange(const IVCurveSettings& settings)
{
    return {settings.secondary_start, settings.secondary_end,  settings.secondary_step,
            "secondary voltage step", IVSweepPlan::MAX_CURVES, "curves"};
}

// The number of steps: |(E - S) / D| truncated, the list having one more value.
double stepCount(const Range& range)
{
    // The step's sign does not matter. Example: 0 V to 1 V by 0.3 V gives |1 / 0.3| = 3.33, so 3
    // steps and 4 values.
    return std::trunc(std::fabs((range.end - range.start) / range.step));
}

void validateRange(const Range& range)
{
    requireFinite(range.step, range.stepName);
    // Without this check a zero step would divide by zero; refusing it here gives a plainer
    // message than the length check would.
    if (range.step == 0.0) {
        throw util::BadArgument(QStringLiteral("The %1 must not be zero.").arg(QLatin1String(range.stepName)));
    }
    const double steps = stepCount(range);
    // Compared as a double before any conversion, so a tiny step with an enormous or infinite
    // count is refused without converting it to qsizetype. With MAX_POINTS, 0 V to 10 V by 0.0001
    // V gives 100000 steps and 100001 values, which is allowed; any smaller step is refused.
    if (!std::isfinite(steps) || steps + 1 > static_cast<double>(range.most)) {
        throw util::BadArgument(QStringLiteral("A %1 of %2 V from %3 V to %4 V gives more than %5 %6.")
                                    .arg(QLatin1String(range.stepName), util::numberText(range.step),
                                         util::numberText(range.start), util::numberText(range.end))
                                    .arg(range.most)
                                    .arg(QLatin1String(range.counted)));
    }
}

QList<double> spread(const Range& range)
{
    validateRange(range);
    // The count fits in qsizetype because validateRange has just bounded it.
    const auto n = static_cast<qsizetype>(stepCount(range));
    // Start equal to end, or a step wider than the span, leaves one value: 0 V to 0.2 V by 0.5 V
    // gives just {0}.
    if (n == 0) {
        return {range.start};
    }
    // The spacing comes from the span and not from the given step, so the values spread evenly and
    // finish at end: 0 V to 1 V by 0.3 V gives 0, 0.333, 0.667 and 1.
    const double spacing = (range.end - range.start) / static_cast<double>(n);
    QList<double> values;
    values.reserve(n + 1);
    for (qsizetype k = 0; k <= n; ++k) {
        // Each value is computed from its index rather than summed from the previous one, so
        // rounding does not build up along the list.
        values.append(static_cast<double>(k) * spacing + range.start);
    }
    // Sets the last value to end exactly, removing what rounding left.
    values.last() = range.end;
    return values;
}

}  // namespace

// Order matters for the message: a value is checked to be finite before its size is checked, and
// the held secondary voltage is checked only when not stepping, the stepped bounds only when
// stepping.
void IVSweepPlan::validate(const IVCurveSettings& settings)
{
    requireCode(settings.voltage_source, 1, 2, "voltage source");
    requireCode(settings.current_range, 0, 5, "current range");
    requireCode(settings.osr, 1, 9, "oversampling rate");
    requireFinite(settings.settle_time, "settle time");
    if (settings.settle_time < 0.0 || settings.settle_time > MAX_SETTLE_TIME) {
        throw util::BadArgument(QStringLiteral("The settle time must be from 0 to %1 s, not %2 s.")
                                    .arg(boundText(MAX_SETTLE_TIME), util::numberText(settings.settle_time)));
    }
    requireFinite(settings.start_voltage, "start voltage");
    requireFinite(settings.end_voltage, "end voltage");
    requireVoltage(settings.start_voltage, "start voltage");
    requireVoltage(settings.end_voltage, "end voltage");
    if (settings.step_secondary) {
        requireFinite(settings.secondary_start, "secondary start voltage");
        requireFinite(settings.secondary_end, "secondary end voltage");
        requireVoltage(settings.secondary_start, "secondary start voltage");
        requireVoltage(settings.secondary_end, "secondary end voltage");
    } else {
        requireFinite(settings.secondary_voltage, "secondary voltage");
        requireVoltage(settings.secondary_voltage, "secondary voltage");
    }
    validateRange(mainRange(settings));
    if (settings.step_secondary) {
        validateRange(secondaryRange(settings));
    }
}

// Start and end are checked here because spread checks only the step; MAX_VOLTAGE is checked only
// by validate.
QList<double> IVSweepPlan::voltages(const IVCurveSettings& settings)
{
    requireFinite(settings.start_voltage, "start voltage");
    requireFinite(settings.end_voltage, "end voltage");
    return spread(mainRange(settings));
}

QList<double> IVSweepPlan::secondaryVoltages(const IVCurveSettings& settings)
{
    // The held voltage is returned as it is, without checks.
    if (!settings.step_secondary) {
        return {settings.secondary_voltage};
    }
    requireFinite(settings.secondary_start, "secondary start voltage");
    requireFinite(settings.secondary_end, "secondary end voltage");
    return spread(secondaryRange(settings));
}

qsizetype IVSweepPlan::pointsPerCurve(const IVCurveSettings& settings)
{
    // Hysteresis doubles the count for the return leg; a bad step throws from voltages.
    return voltages(settings).size() * (settings.hysteresis ? 2 : 1);
}

bool IVSweepPlan::usesSecondary(const IVCurveSettings& settings)
{
    return settings.step_secondary || settings.record_secondary || settings.secondary_voltage != 0.0;
}

QString IVSweepPlan::secondaryLabel(int held_channel, double secondary_voltage)
{
    // A step that lands a hair off zero must not read "-0.000".
    const double shown = std::fabs(secondary_voltage) < 5e-4 ? 0.0 : secondary_voltage;
    // Only channel 1 or 2 is named; every other number gives the older "V2".
    const QString name =
        held_channel == 1 || held_channel == 2 ? QStringLiteral("SMU %1").arg(held_channel) : QStringLiteral("V2");
    return QStringLiteral(" (%1 = %2 V)").arg(name).arg(shown, 0, 'f', 3);
}

std::optional<IVSweepPlan::FamilyLabel> IVSweepPlan::splitSecondaryLabel(const QString& label)
{
    // The greedy first group takes everything before the last matching ending, and
    // DotMatchesEverythingOption lets the typed part contain line breaks. The number must have
    // exactly three decimals, as secondaryLabel writes it. Example: "Run 3 (SMU 2 = 0.500 V)"
    // gives "Run 3", channel 2 and 0.5 V.
    static const QRegularExpression ending(QStringLiteral(R"(^(.*) \((?:SMU ([12])|V2) = (-?\d+\.\d{3}) V\)$)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = ending.match(label);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString channel = match.captured(2);
    // The "V2" form leaves the channel group empty, which maps to 0.
    return FamilyLabel{match.captured(1), channel.isEmpty() ? 0 : channel.toInt(), match.captured(3).toDouble()};
}

}  // namespace models
