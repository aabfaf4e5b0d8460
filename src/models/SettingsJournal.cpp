/*
 * Keeps the last known value of each setting and passes every written value to the live
 * recordings; reads only update the values. A recording starts from a copy of the values and a
 * start time taken under the journal's lock, so no write falls between the two. It then collects
 * changes until it is stopped or LIMIT is reached.
 */
#include "models/SettingsJournal.h"

#include <QDateTime>

#include <algorithm>

namespace models {

void SettingsJournal::written(const QString& key, const QVariant& value)
{
    const SettingChange change{QDateTime::currentMSecsSinceEpoch(), key, value};
    const std::lock_guard lock(m_mutex);
    m_values.insert(key, value);
    bool gone = false;
    // Each live recording gets the change while the journal lock is held; a stopped one ignores it
    // in add().
    for (const std::weak_ptr<SettingsRecording>& weak : m_recordings) {
        if (const std::shared_ptr<SettingsRecording> recording = weak.lock()) {
            recording->add(change);
        } else {
            gone = true;
        }
    }
    // Pruning runs only once an expired recording is found, and it then drops the stopped ones
    // too.
    if (gone) {
        std::erase_if(m_recordings, [](const std::weak_ptr<SettingsRecording>& weak) {
            const std::shared_ptr<SettingsRecording> recording = weak.lock();
            return !recording || recording->stopped();
        });
    }
}

void SettingsJournal::read(const QString& key, const QVariant& value)
{
    const std::lock_guard lock(m_mutex);
    m_values.insert(key, value);
}

SettingValues SettingsJournal::values() const
{
    const std::lock_guard lock(m_mutex);
    return m_values;
}

QVariant SettingsJournal::value(const QString& key) const
{
    const std::lock_guard lock(m_mutex);
    return m_values.value(key);
}

std::shared_ptr<SettingsRecording> SettingsJournal::startRecording()
{
    const std::lock_guard lock(m_mutex);
    auto recording = std::make_shared<SettingsRecording>(m_values, QDateTime::currentMSecsSinceEpoch());
    // Pruning at every start keeps the list from growing with recordings that are stopped or gone.
    std::erase_if(m_recordings, [](const std::weak_ptr<SettingsRecording>& weak) {
        const std::shared_ptr<SettingsRecording> kept = weak.lock();
        return !kept || kept->stopped();
    });
    m_recordings.push_back(recording);
    return recording;
}

SettingsRecording::SettingsRecording(SettingValues initial, qint64 startMs)
    : m_initial(std::move(initial)), m_startMs(startMs)
{
}

void SettingsRecording::add(const SettingChange& change)
{
    const std::lock_guard lock(m_mutex);
    if (m_stopped) {
        return;
    }
    // Once full, later changes are dropped and complete() turns false, so readers know the list
    // was cut short.
    if (m_changes.size() < LIMIT) {
        m_changes.append(change);
    } else {
        m_complete = false;
    }
}

QList<SettingChange> SettingsRecording::changes() const
{
    const std::lock_guard lock(m_mutex);
    return m_changes;
}

bool SettingsRecording::complete() const
{
    const std::lock_guard lock(m_mutex);
    return m_complete;
}

void SettingsRecording::stop()
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
}

bool SettingsRecording::stopped() const
{
    const std::lock_guard lock(m_mutex);
    return m_stopped;
}

}  // namespace models
