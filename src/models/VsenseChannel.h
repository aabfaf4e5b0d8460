#pragma once

#include "models/UnitLink.h"
#include "models/data_models/VsenseSettings.h"
#include "vantorix/ConnectionTuple.h"
#include "vantorix/DeviceFactory.h"

#include <QString>
#include <QVariant>

#include <atomic>

namespace models {

class SettingsJournal;

// One voltage-sense channel of the unit ("vsense1" or "vsense2"). Every read asks the
// unit; every command goes on a connection of its own, and every write is followed by a
// 10 ms pause.
//
// Threads: one thread at a time uses the channel, except for the remembered enabled state,
// which the measurement loop reads on every pass while another thread may have written it
// last: it is atomic (release on write, acquire on read).
class VsenseChannel {
public:
    // Sends "{ch} get enabled" to learn whether the channel is on. Fails with
    // util::BadArgument for a channel number other than 1 or 2. Settings read and written
    // are reported to the journal, when one is given; it must outlive the channel.
    VsenseChannel(vantorix::ConnectionTuple connection, int number,
                  vantorix::DeviceFactory factory = vantorix::defaultDeviceFactory(),
                  SettingsJournal* journal = nullptr);

    const vantorix::ConnectionTuple& connection() const { return m_link.connection(); }
    // The channel word: "vsense1" or "vsense2".
    const QString& vsNumber() const { return m_vsNumber; }

    bool enabled() const { return m_enabled.load(std::memory_order_acquire); }
    // Sent on every call, also when the state does not change.
    void setEnabled(bool value);

    int osr();
    void setOsr(int osr);

    // The voltage in V. Fails with util::ConnectionError "Error measuring {ch}: measure
    // returned no values." when the reply is not an array of numbers.
    double measure();

    // The oversampling rate read from the unit; enabled from memory.
    VsenseSettings getProperties();
    // Oversampling rate, then enabled.
    void initialise(const VsenseSettings& settings);

private:
    void note(const char* key, const QVariant& value, bool written) const;

    UnitLink m_link;
    QString m_vsNumber;
    SettingsJournal* m_journal = nullptr;
    std::atomic<bool> m_enabled{false};
    int m_osr = 0;
};

}  // namespace models
