#include "KelvraDeviceFinder/UnitSearch.h"

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"

#include <QThread>

#include <utility>

namespace finder {

UnitSearch::UnitSearch(const KelvraDeviceFinder& finder, QObject* parent) : QObject(parent), m_finder(finder) {}

UnitSearch::~UnitSearch()
{
    if (m_thread) {
        m_thread->wait();
    }
}

bool UnitSearch::start()
{
    if (m_thread) {
        return false;
    }
    m_thread.reset(QThread::create([this] { m_result = m_finder.findSMUs(); }));
    m_thread->setObjectName(QStringLiteral("unit search"));
    // Emitted on the worker, delivered here by queued connection.
    connect(m_thread.get(), &QThread::finished, this, &UnitSearch::takeResult, Qt::QueuedConnection);
    m_thread->start();
    return true;
}

void UnitSearch::takeResult()
{
    if (!m_thread) {
        return;
    }
    m_thread->wait();
    m_thread.reset();
    const UnitMap units = std::exchange(m_result, {});
    emit finished(units);
}

}  // namespace finder
