#pragma once

#include <QMetaType>

namespace models {

// One SMU channel reading.
struct SmuChannelData {
    double voltage = 0.0;  // V
    double current = 0.0;  // A

    bool operator==(const SmuChannelData& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::SmuChannelData)
