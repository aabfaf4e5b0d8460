#pragma once

#include "models/data_models/IVCurveSettings.h"

#include <QList>
#include <QString>

#include <optional>

namespace models {

// What a set of sweep settings asks of the unit, worked out and checked before anything
// is sent: the sweeping channel's voltages, the other channel's voltage for each curve,
// and whether the other channel is used at all.
class IVSweepPlan {
public:
    // Longer lists are refused: the step is surely a typing error.
    static constexpr qsizetype MAX_POINTS = 100'001;
    // More curves than a legend can tell apart are surely a typing error too.
    static constexpr qsizetype MAX_CURVES = 101;

    // Refuses settings that cannot make a sweep (util::BadArgument): a zero, infinite or
    // absurdly small step, a settle time outside 0 to MAX_SETTLE_TIME, a voltage beyond
    // MAX_VOLTAGE, values outside the unit's codes, and a secondary voltage list that
    // breaks the same rules or holds more than MAX_CURVES voltages.
    static void validate(const IVCurveSettings& settings);

    // The set points of the forward leg, start to end inclusive, evenly spread. Refuses a
    // zero, infinite or absurdly small step (util::BadArgument).
    static QList<double> voltages(const IVCurveSettings& settings);
    // The other channel's voltage of each curve: the stepped list, or the one held voltage.
    static QList<double> secondaryVoltages(const IVCurveSettings& settings);
    // Points of one curve, both legs.
    static qsizetype pointsPerCurve(const IVCurveSettings& settings);
    // Whether the other channel is switched on: for a held voltage other than 0 V, for a
    // stepped one, and when its current is recorded.
    static bool usesSecondary(const IVCurveSettings& settings);
    // The channel that holds the secondary voltage while `voltage_source` sweeps.
    static int heldChannel(int voltage_source) { return voltage_source == 2 ? 1 : 2; }
    // What a curve of a family adds to its label, naming the channel that held the voltage:
    // " (SMU 2 = 0.500 V)". A channel other than 1 or 2 stands for one not known, as in
    // curve files written before labels named it, and reads as they did: " (V2 = 0.500 V)".
    static QString secondaryLabel(int held_channel, double secondary_voltage);

    // A label split into what was typed (with its curve number, if any) and what
    // secondaryLabel added; held_channel is 0 for the older " (V2 = ...)".
    struct FamilyLabel {
        QString label;
        int held_channel = 0;
        double secondary_voltage = 0.0;
    };
    // Nothing for a label that does not end in a secondary voltage.
    static std::optional<FamilyLabel> splitSecondaryLabel(const QString& label);
};

}  // namespace models
