#pragma once

#include "models/SettingsJournal.h"
#include "models/SmuChannel.h"
#include "models/UnitLink.h"
#include "models/VsenseChannel.h"
#include "models/data_models/SmuProperties.h"
#include "util/Version.h"
#include "vantorix/ConnectionTuple.h"
#include "vantorix/DeviceFactory.h"
#include "vantorix/Reply.h"
#include "vantorix/SerialNumber.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

namespace models {

// One source-measure unit at a known address, with its two SMU and two Vsense channels.
// Construction reads the versions, the board type and the channels' enabled states. The
// object holds no connection: every command goes on a connection of its own, and every
// write is followed by a 10 ms pause.
//
// Threads: no lock. One thread at a time uses the unit and its channels: the GUI thread
// while no measurement loop runs, else the loop's or the sweep's thread. Only the
// channels' remembered enabled states may be read by one thread while another has written
// them (see SmuChannel).
class KelvraSMU {
public:
    // The fan takes the "mode" commands from this firmware version on.
    static const util::Version FAN_MODE_FIRMWARE;
    // Hardware and firmware when the version exchange fails on the serial port.
    static const QString VERSION_FALLBACK;
    static constexpr std::chrono::milliseconds RESET_WAIT{5000};
    // After the wait, how long a unit that is not back yet is tried again, and how often.
    static constexpr std::chrono::milliseconds RESET_GRACE{10000};
    static constexpr std::chrono::milliseconds RESET_RETRY_PAUSE{200};

    // Sends "version", "serial" and each channel's "get enabled". Fails with the
    // communication failure of the first command the unit does not take, with
    // util::BadArgument when the versions cannot be read, and with
    // util::NumberConversionError when the serial number is not hexadecimal.
    explicit KelvraSMU(const QString& address, vantorix::DeviceFactory factory = vantorix::defaultDeviceFactory());
    KelvraSMU(const KelvraSMU&) = delete;
    KelvraSMU& operator=(const KelvraSMU&) = delete;

    const QString& address() const { return m_address; }
    const vantorix::ConnectionTuple& connection() const { return m_link.connection(); }
    const util::Version& hardware() const { return m_hardware; }
    const util::Version& firmware() const { return m_firmware; }
    // "full" or "half", as found at construction.
    const QString& boardType() const { return m_boardType; }
    // The serial number read at construction; serialText() spells it "R4417-1234".
    const vantorix::SerialNumber& serialNumber() const { return m_serial; }
    QString serialText() const { return m_serial.text(); }
    // The MAC address as last read by macAddress() or getProperties(); empty before.
    const QString& knownMacAddress() const { return m_macAddress; }
    // Every setting the unit and its channels were last sent or said, and recordings of
    // the changes (any thread: see SettingsJournal).
    SettingsJournal& journal() const { return *m_journal; }

    SmuChannel& smu1() { return *m_smu1; }
    SmuChannel& smu2() { return *m_smu2; }
    VsenseChannel& vsense1() { return *m_vsense1; }
    VsenseChannel& vsense2() { return *m_vsense2; }
    const SmuChannel& smu1() const { return *m_smu1; }
    const SmuChannel& smu2() const { return *m_smu2; }
    const VsenseChannel& vsense1() const { return *m_vsense1; }
    const VsenseChannel& vsense2() const { return *m_vsense2; }
    // The channel of that number, or nullptr for a number other than 1 and 2.
    SmuChannel* getSmuChannel(int number);
    VsenseChannel* getVsenseChannel(int number);

    // Hardware and firmware texts as the unit reports them, not parsed; VERSION_FALLBACK
    // for both when the serial port fails. util::BadArgument when the reply is not two
    // texts separated by a comma.
    std::pair<QString, QString> getVersions();

    QString macAddress();
    // On (or automatic) when the unit's fan mode is non-zero; util::NumberConversionError
    // when the reply is not a number.
    bool fanMode();
    // On selects the automatic fan mode with firmware from FAN_MODE_FIRMWARE on.
    void setFanMode(bool value);
    bool darkMode();
    void setDarkMode(bool value);
    bool shutter();
    void setShutter(bool value);
    double temperature();
    vantorix::Reply precision();
    void setPrecision(int value);

    // Sends "reset", waits resetWait(), then opens connections to the unit until one
    // succeeds, for up to resetGrace() more; true once the unit takes connections again.
    // A unit still unreachable then fails with its communication failure.
    bool reset();
    std::chrono::milliseconds resetWait() const { return m_resetWait; }
    std::chrono::milliseconds resetGrace() const { return m_resetGrace; }
    // For tests and the simulator, whose reset takes as long as it is told.
    void setResetWait(std::chrono::milliseconds wait) { m_resetWait = wait; }
    void setResetGrace(std::chrono::milliseconds grace) { m_resetGrace = grace; }
    // Ends a reset's wait early, from any thread (the program is closing): reset() then
    // fails with a communication failure at once. The channels were switched off before.
    void cancelReset() { m_resetCancelled.store(true, std::memory_order_release); }

    // Everything shown when connecting, in 17 commands.
    SmuProperties getProperties();

    // Switches every channel off (an SMU channel known to be off sends nothing); true.
    bool disconnect();

private:
    bool usesFanModeCommands() const { return m_firmware >= FAN_MODE_FIRMWARE; }
    QString readBoardType();
    void awaitUnitAfterReset();
    // Sleeps for the time, or less when the reset is cancelled; false when it was.
    bool resetPause(std::chrono::steady_clock::duration time) const;

    QString m_address;
    UnitLink m_link;
    util::Version m_hardware;
    util::Version m_firmware;
    QString m_boardType;
    vantorix::SerialNumber m_serial;
    // Before the channels, which report to it until they go.
    std::unique_ptr<SettingsJournal> m_journal = std::make_unique<SettingsJournal>();
    std::unique_ptr<SmuChannel> m_smu1;
    std::unique_ptr<SmuChannel> m_smu2;
    std::unique_ptr<VsenseChannel> m_vsense1;
    std::unique_ptr<VsenseChannel> m_vsense2;
    std::chrono::milliseconds m_resetWait = RESET_WAIT;
    std::chrono::milliseconds m_resetGrace = RESET_GRACE;
    std::atomic<bool> m_resetCancelled{false};

    // The values last read or written; the getters always ask the unit.
    bool m_fanMode = false;
    bool m_darkMode = false;
    bool m_shutter = false;
    vantorix::Reply m_precision;
    QString m_macAddress;
};

}  // namespace models
