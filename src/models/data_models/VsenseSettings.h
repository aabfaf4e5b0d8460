#pragma once

#include <QMetaType>

namespace models {

// The settings of one voltage-sense channel.
struct VsenseSettings {
    bool enabled = false;
    int osr = 1;  // oversampling rate code, 1 to 9

    bool operator==(const VsenseSettings& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::VsenseSettings)
