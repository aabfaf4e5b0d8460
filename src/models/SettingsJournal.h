#pragma once

#include "models/data_models/SettingChange.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <vector>

namespace models {

class SettingsRecording;

// What the unit was last told or said of each of its settings (keys as SettingValues
// has them), so that a file can say which settings were in force while it was measured.
// The unit's channel objects report every setting they write or read; the journal keeps
// the latest value of each, and hands every write, with its time, to the recordings that
// are running (a stream being written, a sweep).
//
// Threads: any. The unit's thread of the moment (the GUI thread, the measurement loop's,
// a sweep's) reports; any other thread takes snapshots and starts or ends recordings. One
// mutex guards the values and the list of recordings; a recording has its own.
class SettingsJournal {
public:
    // A value the unit was sent, now: recorded by every running recording.
    void written(const QString& key, const QVariant& value);
    // A value read from the unit: only the latest value changes.
    void read(const QString& key, const QVariant& value);

    SettingValues values() const;
    QVariant value(const QString& key) const;

    // Starts a recording of every write from now on, with the values as they are now.
    std::shared_ptr<SettingsRecording> startRecording();

private:
    mutable std::mutex m_mutex;
    SettingValues m_values;
    std::vector<std::weak_ptr<SettingsRecording>> m_recordings;
};

// The writes a journal saw while the recording ran, the first LIMIT of them. Ends when
// stop() is called or the last owner lets it go.
class SettingsRecording {
public:
    // More than a person changes in a run; a sweep's steps beyond it are not kept.
    static constexpr qsizetype LIMIT = 10000;

    explicit SettingsRecording(SettingValues initial, qint64 startMs);

    // The values when it started.
    const SettingValues& initial() const { return m_initial; }
    qint64 startMs() const { return m_startMs; }
    QList<SettingChange> changes() const;
    // False once a write beyond LIMIT was dropped.
    bool complete() const;
    // From now on nothing more is recorded.
    void stop();
    bool stopped() const;

private:
    friend class SettingsJournal;
    void add(const SettingChange& change);

    const SettingValues m_initial;
    const qint64 m_startMs;
    mutable std::mutex m_mutex;
    QList<SettingChange> m_changes;
    bool m_complete = true;
    bool m_stopped = false;
};

}  // namespace models
