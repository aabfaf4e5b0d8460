/*
 * Registers both payload types so that queued connections can copy them.
 */
#include "models/MeasureSignals.h"

namespace models {

MeasureSignals::MeasureSignals(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<models::AllSmuData>();
    qRegisterMetaType<util::ErrorInfo>();
}

}  // namespace models
