/*
 * Registers util::ErrorInfo as a metatype on each construction, so queued error signals can carry
 * it.
 */
#include "util/WorkerSignals.h"

namespace util {

WorkerSignals::WorkerSignals(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<util::ErrorInfo>();
}

}  // namespace util
