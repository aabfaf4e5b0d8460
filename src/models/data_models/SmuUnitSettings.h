#pragma once

#include <QMetaType>

namespace models {

// The unit-wide switches.
struct SmuUnitSettings {
    bool fan_mode = false;   // fan on or automatic
    bool dark_mode = false;  // channel indicator LEDs dark
    bool shutter = false;    // shutter output on

    bool operator==(const SmuUnitSettings& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::SmuUnitSettings)
