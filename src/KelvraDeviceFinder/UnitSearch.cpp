/*
 * Owns at most one BackgroundSearch at a time: start() creates it, its completion callback queues
 * takeResult onto this object's thread, and takeResult hands the result out through finished and
 * frees the slot.
 */
#include "KelvraDeviceFinder/UnitSearch.h"

#include "KelvraDeviceFinder/BackgroundSearch.h"
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"

#include <chrono>

namespace finder {

UnitSearch::UnitSearch(const KelvraDeviceFinder& finder, QObject* parent) : QObject(parent), m_finder(finder) {}

UnitSearch::~UnitSearch()
{
    if (m_search) {
        m_search->stop();
        // The outcome of the wait is ignored, so the destructor returns once the time limit
        // passes.
        static_cast<void>(m_search->waitFor(std::chrono::milliseconds(GIVE_UP_WAIT_MS)));
    }
}

bool UnitSearch::start()
{
    if (m_search) {
        return false;
    }
    // Called on the search's thread while this object lives: the result is taken here.
    m_search = std::make_unique<BackgroundSearch>(
        m_finder, [this] { QMetaObject::invokeMethod(this, &UnitSearch::takeResult, Qt::QueuedConnection); });
    return true;
}

void UnitSearch::takeResult()
{
    if (!m_search) {
        return;
    }
    const UnitMap units = m_search->result();
    // Cleared before the signal so that a slot reacting to finished can call start() again.
    m_search.reset();
    emit finished(units);
}

}  // namespace finder
