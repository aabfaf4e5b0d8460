/*
 * Registers the record types that travel between threads or inside QVariant with Qt's meta-type
 * system.
 */
#include "models/data_models/RecordTypes.h"

#include "models/data_models/AllSmuData.h"
#include "models/data_models/IVCurveMap.h"
#include "models/data_models/IVCurveSettings.h"
#include "models/data_models/LongTime.h"
#include "models/data_models/SmuProperties.h"

namespace models {

void registerRecordTypes()
{
    // Each type is registered under its namespaced name, so a lookup by a name spelled with
    // "models::", such as a queued signal argument, resolves to it.
    qRegisterMetaType<SmuChannelData>("models::SmuChannelData");
    qRegisterMetaType<AllSmuData>("models::AllSmuData");
    qRegisterMetaType<SmuChannelSettings>("models::SmuChannelSettings");
    qRegisterMetaType<VsenseSettings>("models::VsenseSettings");
    qRegisterMetaType<SmuUnitSettings>("models::SmuUnitSettings");
    qRegisterMetaType<SmuInfo>("models::SmuInfo");
    qRegisterMetaType<SmuProperties>("models::SmuProperties");
    qRegisterMetaType<IVCurveSettings>("models::IVCurveSettings");
    qRegisterMetaType<IVCurveMap>("models::IVCurveMap");
    qRegisterMetaType<LongTime>("models::LongTime");
}

}  // namespace models
