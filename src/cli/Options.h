#pragma once

#include "models/data_models/IVCurveSettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>

namespace cli {

// Where a table goes: a .csv or .txt file, or standard output in the chosen form.
struct TableTarget {
    enum class Format { Csv, Text };

    QString path;  // empty: standard output
    Format format = Format::Csv;

    bool toFile() const { return !path.isEmpty(); }
};

struct ListOptions {
    std::optional<QStringList> discovery_addresses;  // overrides the environment and the settings
    bool network_only = false;
};

struct InfoOptions {
    QString address;
};

// One setting of one channel ("smu1" ... "vsense2") or of the unit ("unit").
struct SetOptions {
    QString address;
    QString channel;
    QString setting;
    std::variant<bool, int, double> value;
};

// What `measure` sets on an SMU channel before switching it on; the rest stays as the unit
// has it.
struct SmuOverrides {
    std::optional<double> voltage;
    std::optional<int> i_range;
    std::optional<int> osr;
    std::optional<double> v_limit;
    std::optional<double> i_limit;
};

struct MeasureOptions {
    // One or more units, measured side by side on one time base.
    QStringList addresses;
    bool context = true;                           // write the run's context file beside the output file
    QStringList channels{QStringLiteral("smu1")};  // "smu1", "smu2", "vsense1", "vsense2"
    std::optional<long long> count;                // samples to record
    std::optional<double> duration;                // seconds to record
    TableTarget output;
    std::array<SmuOverrides, 2> smu;
    std::array<std::optional<int>, 2> vsense_osr;
};

// How the curves are laid out: the IV tab's columns, two (or four) per curve, which the
// window loads; or one row per point, for tools that read columns by name.
enum class CurveLayout { Tab, Long };

struct IvOptions {
    QString address;
    models::IVCurveSettings settings;
    TableTarget output;
    CurveLayout layout = CurveLayout::Tab;
    bool context = true;  // write the run's context file beside the output file
};

struct HelpRequest {
    QString text;
};

struct VersionRequest {};

using Invocation =
    std::variant<HelpRequest, VersionRequest, ListOptions, InfoOptions, SetOptions, MeasureOptions, IvOptions>;

}  // namespace cli
