#pragma once

#include <QMetaType>

namespace models {

// The settings of one SMU channel, as read from the unit or taken from the front panel.
struct SmuChannelSettings {
    bool enabled = false;
    double voltage = 0.0;  // V
    int i_range = 1;       // current range, 1 (largest) to 5
    int osr = 1;           // oversampling rate code, 1 to 9
    double v_limit = 0.0;  // V
    double i_limit = 0.0;  // A

    bool operator==(const SmuChannelSettings& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::SmuChannelSettings)
