#pragma once

#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/SettingChange.h"
#include "models/data_models/UnitIdentity.h"

#include <QList>
#include <QString>

#include <optional>

namespace models {

// One sweep (or family of sweeps) as a context file describes it: the plan, the unit, when
// it ran, and the channels' settings as it began measuring.
struct SweepRecord {
    IVCurveSettings plan;
    UnitIdentity unit;
    qint64 start_ms = 0;
    qint64 end_ms = 0;  // 0 while it runs
    SettingValues settings;
    bool operator==(const SweepRecord& other) const = default;
};

// One curve of an IV file: its number and place in the file, label, other channel's
// voltage and the sweep that measured it (an index into RunContext::sweeps; none for a
// curve loaded from a file).
struct CurveRecord {
    int number = 0;             // the "Curve" of the long layout; the window's curve number
    std::optional<int> column;  // the first column of its block in the IV tab's layout, from 0
    QString label;
    std::optional<double> secondary_voltage;
    qsizetype points = 0;
    bool secondary_recorded = false;
    std::optional<int> sweep;
    bool operator==(const CurveRecord& other) const = default;
};

// What a data file's context file says about the run that made it: which program wrote
// it, with which unit, when, and with which settings. Times are milliseconds since
// 1970-01-01 UTC.
struct RunContext {
    QString front_end;  // "Data Logger stream", "quillon-cli measure", "Python Unit.stream", ...
    std::optional<UnitIdentity> unit;
    qint64 start_ms = 0;
    std::optional<qint64> end_ms;  // none while a stream still runs
    // The channels' settings at `settings_ms`: the run's start for a stream or a command
    // line run, the moment of saving for a table saved from the window.
    SettingValues settings;
    qint64 settings_ms = 0;
    // Settings the unit was sent after `settings_ms`, while the run went on.
    QList<SettingChange> changes;
    // False when more changes came than a context file keeps.
    bool changes_complete = true;
    QList<SweepRecord> sweeps;
    QList<CurveRecord> curves;

    bool operator==(const RunContext& other) const = default;
};

}  // namespace models
