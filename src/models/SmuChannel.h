#pragma once

#include "models/CurrentRanges.h"
#include "models/UnitLink.h"
#include "models/data_models/SmuChannelData.h"
#include "models/data_models/SmuChannelSettings.h"
#include "vantorix/ConnectionTuple.h"
#include "vantorix/DeviceFactory.h"

#include <QString>
#include <QVariant>

#include <atomic>

namespace models {

class SettingsJournal;

// One SMU channel of the unit ("smu1" or "smu2"): its settings, readings and the
// automatic current ranging of IV sweeps. Every read asks the unit; every command goes on
// a connection of its own, and every write is followed by a 10 ms pause.
//
// Threads: one thread at a time uses the channel (the GUI thread, the measurement loop's
// thread or the sweep's thread, never two at once). The one exception is the remembered
// enabled state, which the measurement loop reads on every pass while another thread may
// have written it last: it is atomic (release on write, acquire on read).
class SmuChannel {
public:
    // Sends "{ch} get enabled" to learn whether the output is on. Fails with
    // util::BadArgument for a channel number other than 1 or 2. Every setting read or
    // written is reported to the journal, when one is given ("smu1.voltage", ...); it must
    // outlive the channel.
    SmuChannel(vantorix::ConnectionTuple connection, int number,
               vantorix::DeviceFactory factory = vantorix::defaultDeviceFactory(), SettingsJournal* journal = nullptr);

    const vantorix::ConnectionTuple& connection() const { return m_link.connection(); }
    // The channel word: "smu1" or "smu2".
    const QString& smuNumber() const { return m_smuNumber; }

    // The remembered state: read at construction, then kept by setEnabled.
    bool enabled() const { return m_enabled.load(std::memory_order_acquire); }
    // Sends nothing when the value equals the remembered state.
    void setEnabled(bool value);

    // The range read from the unit, remembered as automatic ranging's starting point.
    int iRange();
    // Writes the range, then the current limit of CURRENT_LIMITS for it. A range outside
    // 1 to 5 fails with util::BadArgument before anything is sent.
    void setIRange(int range);
    // The range last read or written, without asking the unit.
    int rememberedRange() const { return m_range; }

    int osr();
    void setOsr(int osr);
    double voltageLimit();
    void setVoltageLimit(double v);
    double currentLimit();
    void setCurrentLimit(double i);
    double voltage();
    void setVoltage(double v);
    // Whether the channel has tripped its limit: the reply contains "true".
    bool error();

    // Voltage and current. Fail with util::ConnectionError "Error measuring {ch}: measure
    // returned no values." (or "oneshot") when the reply is not a pair of numbers.
    SmuChannelData measure();
    // Sets the voltage and measures in one exchange.
    SmuChannelData oneshot(double v);

    // Sets the voltage and moves the range, in one direction only, until the current fits:
    // strictly above the range's `up` (or a tripped limit) goes to larger ranges, strictly
    // below its `down` to smaller ones. Works from the remembered range, which must be 1
    // to 5 (util::BadArgument otherwise).
    void autoRangeSetVoltage(double v);
    // A oneshot that fails with a connection failure keeps the current and steps on, so
    // that repeated failures end on range 1. A serial-port failure passes.
    void autoRangeUp(double v, double current);
    // Any failure of a oneshot passes.
    void autoRangeDown(double v, double current);

    // Voltage, range, oversampling rate, voltage limit and current limit read from the
    // unit; enabled from memory.
    SmuChannelSettings getProperties();
    // Range (with its table limit), current limit, voltage limit, oversampling rate,
    // voltage and enabled, each followed by a pause.
    void initialise(const SmuChannelSettings& settings);

private:
    void setCommand(const char* setting, const vantorix::Argument& value);
    // Tells the journal, if any: `key` is the part after "smuN.".
    void wrote(const char* key, const QVariant& value) const;
    void readBack(const char* key, const QVariant& value) const;
    vantorix::Reply getCommand(const char* setting);
    SmuChannelData reading(const vantorix::Reply& reply, const char* operation) const;
    // Whether automatic ranging must go to a larger range; asks the error flag only when
    // the current alone does not decide.
    bool needsLargerRange(double current);

    UnitLink m_link;
    QString m_smuNumber;
    SettingsJournal* m_journal = nullptr;
    std::atomic<bool> m_enabled{false};
    int m_range = LARGEST_RANGE;
    int m_osr = 0;
    double m_voltageLimit = 0.0;
    double m_currentLimit = 0.0;
    double m_voltage = 0.0;
    bool m_error = false;
};

}  // namespace models
