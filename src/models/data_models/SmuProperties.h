/*
 * Gathers in one value everything read from the unit on connecting: board type, identity,
 * unit-wide switches and the settings of both SMU and both voltage-sense channels, declared as a
 * Qt meta-type so it can be held in a QVariant.
 */
#pragma once

#include "models/data_models/SmuChannelSettings.h"
#include "models/data_models/SmuInfo.h"
#include "models/data_models/SmuUnitSettings.h"
#include "models/data_models/VsenseSettings.h"

#include <QMetaType>
#include <QString>

namespace models {

// Everything read from the unit when connecting.
struct SmuProperties {
    QString board_type;  // "full" or "half"
    SmuInfo smu_info{};
    SmuUnitSettings unit_settings{};
    SmuChannelSettings smu1{};
    SmuChannelSettings smu2{};
    VsenseSettings vs1{};
    VsenseSettings vs2{};

    bool operator==(const SmuProperties& other) const = default;
};

}  // namespace models

Q_DECLARE_METATYPE(models::SmuProperties)
