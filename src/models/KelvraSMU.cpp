/*
 * Drives one source-measure unit through a UnitLink. The constructor reads and parses the
 * versions, then reads the serial number, which gives the board type. It then builds the four
 * channel objects on the link's connection tuple and device factory, all reporting to one shared
 * journal. Unit getters query the unit each time, keep the answer and record it in the journal.
 * Setters keep the value, send it and record the write. reset sends the command, sleeps in short
 * steps that can be cancelled, then probes the unit until it answers or the grace time ends.
 */
#include "models/KelvraSMU.h"

#include "models/BoardType.h"
#include "models/ConnectionRule.h"
#include "util/Failures.h"
#include "util/NumberText.h"

#include <QLoggingCategory>

#include <algorithm>
#include <thread>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcKelvraSMU, "models.KelvraSMU")

// A formatted reply as text, for replies that are meant to be words.
QString replyText(const vantorix::Reply& reply)
{
    if (reply.isText()) {
        return reply.text();
    }
    if (reply.isNone()) {
        return {};
    }
    if (reply.isNumber()) {
        return util::numberText(reply.number());
    }
    if (reply.isTextList()) {
        return reply.texts().join(QLatin1Char(' '));
    }
    return reply.toString();
}

// Replaces the parse failure with one that names the unit and which version it was; the original
// failure's message is not kept.
util::Version parseVersion(const QString& text, const char* which, const QString& address)
{
    try {
        return util::Version::parse(text);
    } catch (const util::BadArgument&) {
        throw util::BadArgument(QStringLiteral("The unit at %1 reports the %2 version '%3', which is not a version.")
                                    .arg(address, QLatin1String(which), text));
    }
}

}  // namespace

const util::Version KelvraSMU::FAN_MODE_FIRMWARE = util::Version::parse(QStringLiteral("2.4.0"));
const QString KelvraSMU::VERSION_FALLBACK = QStringLiteral("1.0.0");

KelvraSMU::KelvraSMU(const QString& address, vantorix::DeviceFactory factory)
    : m_address(address), m_link(connectionFor(address), std::move(factory))
{
    // On a serial port failure both texts are VERSION_FALLBACK, which parses.
    const auto [hardware, firmware] = getVersions();
    m_hardware = parseVersion(hardware, "hardware", m_address);
    // The firmware must be parsed before any fan command, since usesFanModeCommands compares it.
    m_firmware = parseVersion(firmware, "firmware", m_address);
    // Also stores m_serial, which serialText reads later.
    m_boardType = readBoardType();
    const vantorix::ConnectionTuple& tuple = m_link.connection();
    const vantorix::DeviceFactory& channelFactory = m_link.factory();
    // Each channel gets a raw pointer to the journal; the KelvraSMU keeps ownership.
    m_smu1 = std::make_unique<SmuChannel>(tuple, 1, channelFactory, m_journal.get());
    m_smu2 = std::make_unique<SmuChannel>(tuple, 2, channelFactory, m_journal.get());
    m_vsense1 = std::make_unique<VsenseChannel>(tuple, 1, channelFactory, m_journal.get());
    m_vsense2 = std::make_unique<VsenseChannel>(tuple, 2, channelFactory, m_journal.get());
    qCInfo(lcKelvraSMU).noquote() << QStringLiteral("Unit at %1 (port %2): hardware %3, firmware %4, %5 board")
                                         .arg(m_address)
                                         .arg(tuple.port)
                                         .arg(m_hardware.toString(), m_firmware.toString(), m_boardType);
}

QString KelvraSMU::readBoardType()
{
    m_serial = m_link.serial();
    return boardTypeFor(m_serial);
}

SmuChannel* KelvraSMU::getSmuChannel(int number)
{
    switch (number) {
    case 1:
        return m_smu1.get();
    case 2:
        return m_smu2.get();
    default:
        return nullptr;
    }
}

VsenseChannel* KelvraSMU::getVsenseChannel(int number)
{
    switch (number) {
    case 1:
        return m_vsense1.get();
    case 2:
        return m_vsense2.get();
    default:
        return nullptr;
    }
}

std::pair<QString, QString> KelvraSMU::getVersions()
{
    vantorix::Reply reply;
    try {
        // Only a serial port failure falls back; any other communication failure leaves the
        // constructor or caller.
        reply = m_link.query({"version"});
    } catch (const util::SerialPortError& failure) {
        qCWarning(lcKelvraSMU).noquote() << "No versions from" << m_address << "- taking" << VERSION_FALLBACK << ":"
                                         << failure.message();
        return {VERSION_FALLBACK, VERSION_FALLBACK};
    }
    // The parts are not trimmed. A reply of "1.2.0,2.4.1" gives {"1.2.0", "2.4.1"}; a reply that
    // is not text, or has no comma or more than one, is refused.
    const QStringList parts = reply.isText() ? reply.text().split(QLatin1Char(',')) : QStringList();
    if (parts.size() != 2) {
        throw util::BadArgument(
            QStringLiteral("The unit at %1 answered %2 to \"version\" instead of its hardware and firmware versions.")
                .arg(m_address, reply.toString()));
    }
    return {parts[0], parts[1]};
}

QString KelvraSMU::macAddress()
{
    m_macAddress = replyText(m_link.query({"eth0", "mac"}));
    return m_macAddress;
}

bool KelvraSMU::fanMode()
{
    // Firmware from FAN_MODE_FIRMWARE on takes "get fan mode", older firmware "get fan".
    const vantorix::Reply reply =
        usesFanModeCommands() ? m_link.query({"get", "fan", "mode"}) : m_link.query({"get", "fan"});
    // Any non-zero mode reads as on, so the automatic mode 2 reads as true.
    m_fanMode = reply.integer() != 0;
    m_journal->read(QStringLiteral("unit.fan_mode"), m_fanMode);
    return m_fanMode;
}

// With the newer commands, on sends mode 2 and off sends the bool itself as the mode; older
// firmware takes the bool directly.
void KelvraSMU::setFanMode(bool value)
{
    m_fanMode = value;
    if (!usesFanModeCommands()) {
        m_link.set({"set", "fan", value});
    } else if (value) {
        m_link.set({"set", "fan", "mode", 2});  // automatic
    } else {
        m_link.set({"set", "fan", "mode", value});
    }
    // The journal records the bool, not the mode number sent.
    m_journal->written(QStringLiteral("unit.fan_mode"), value);
}

bool KelvraSMU::darkMode()
{
    m_darkMode = m_link.query({"get", "dark", "mode"}).truthValue();
    m_journal->read(QStringLiteral("unit.dark_mode"), m_darkMode);
    return m_darkMode;
}

void KelvraSMU::setDarkMode(bool value)
{
    m_darkMode = value;
    m_link.set({"set", "dark", "mode", value});
    m_journal->written(QStringLiteral("unit.dark_mode"), value);
}

bool KelvraSMU::shutter()
{
    m_shutter = m_link.query({"get", "shutter"}).truthValue();
    m_journal->read(QStringLiteral("unit.shutter"), m_shutter);
    return m_shutter;
}

void KelvraSMU::setShutter(bool value)
{
    m_shutter = value;
    m_link.set({"set", "shutter", value});
    m_journal->written(QStringLiteral("unit.shutter"), value);
}

double KelvraSMU::temperature()
{
    // Neither kept nor journaled, unlike the other readings.
    return m_link.query({"temp", "read"}).number();
}

vantorix::Reply KelvraSMU::precision()
{
    // Kept as the whole reply, whatever kind the unit answers with.
    m_precision = m_link.query({"vork", "get", "precision"});
    return m_precision;
}

void KelvraSMU::setPrecision(int value)
{
    // Kept as a number reply, so that it has the same form as a value that precision() has read.
    m_precision = vantorix::Reply(static_cast<double>(value));
    m_link.set({"vork", "set", "precision", value});
}

// Returns true or throws; there is no false result.
bool KelvraSMU::reset()
{
    m_link.set({"reset"});
    qCInfo(lcKelvraSMU).noquote() << "Reset sent to" << m_address << "- waiting" << m_resetWait.count() << "ms";
    // A cancelled wait fails at once, without probing the unit.
    if (!resetPause(m_resetWait)) {
        throw util::ConnectionError(QStringLiteral("The wait for %1 after its reset was cancelled.").arg(m_address));
    }
    awaitUnitAfterReset();
    return true;
}

// Checks the flag before each sleep of at most 10 ms, so a 5000 ms wait sleeps up to 500 times and
// sees a cancel within about 10 ms. A zero or negative time returns true at once unless the reset
// is already cancelled. The flag is only ever set, so once it is set every later pause returns
// false.
bool KelvraSMU::resetPause(std::chrono::steady_clock::duration time) const
{
    // In short steps, so that a closing program is not held for the unit's whole reset.
    constexpr std::chrono::milliseconds step{10};
    const auto end = std::chrono::steady_clock::now() + time;
    while (!m_resetCancelled.load(std::memory_order_acquire)) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return true;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, step));
    }
    return false;
}

void KelvraSMU::awaitUnitAfterReset()
{
    // A unit a little slower than it should be is still found: the connection is tried
    // again until the grace has passed, and only then is its absence a failure.
    using Clock = std::chrono::steady_clock;
    // The grace counts from the end of the fixed wait, not from the reset command.
    const Clock::time_point deadline = Clock::now() + m_resetGrace;
    for (int attempt = 1;; ++attempt) {
        try {
            m_link.probe();
            if (attempt > 1) {
                qCInfo(lcKelvraSMU).noquote() << m_address << "is back after the reset, attempt" << attempt;
            }
            return;
        } catch (const util::CommunicationError& failure) {
            // Only once the deadline has passed is the failure rethrown, with its original type.
            if (Clock::now() >= deadline) {
                qCWarning(lcKelvraSMU).noquote()
                    << m_address << "did not come back after the reset:" << failure.message();
                throw;
            }
        }
        // Each pause is 200 ms or what is left before the deadline, whichever is less, so the last
        // try falls near the deadline; a 10000 ms grace gives at most about 50 tries, fewer when
        // the probes themselves take time.
        if (!resetPause(std::min<Clock::duration>(RESET_RETRY_PAUSE, deadline - Clock::now()))) {
            throw util::ConnectionError(
                QStringLiteral("The wait for %1 after its reset was cancelled.").arg(m_address));
        }
    }
}

// Each query also refreshes the cached value and, for the fan, dark mode and shutter, the journal.
// The versions are read again as unparsed texts.
SmuProperties KelvraSMU::getProperties()
{
    const auto [hardware, firmware] = getVersions();
    const QString mac = macAddress();
    const SmuInfo info{hardware, firmware, mac, serialText()};

    const bool fan = fanMode();
    const bool dark = darkMode();
    const bool shutterOn = shutter();
    const SmuUnitSettings unitSettings{fan, dark, shutterOn};

    const SmuChannelSettings smu1Settings = m_smu1->getProperties();
    const SmuChannelSettings smu2Settings = m_smu2->getProperties();
    const VsenseSettings vs1Settings = m_vsense1->getProperties();
    const VsenseSettings vs2Settings = m_vsense2->getProperties();
    return SmuProperties{m_boardType, info, unitSettings, smu1Settings, smu2Settings, vs1Settings, vs2Settings};
}

// The channels are switched off in this order; a failure on one propagates and leaves the ones
// after it as they were.
bool KelvraSMU::disconnect()
{
    m_smu1->setEnabled(false);
    m_smu2->setEnabled(false);
    m_vsense1->setEnabled(false);
    m_vsense2->setEnabled(false);
    return true;
}

}  // namespace models
