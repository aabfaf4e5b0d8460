/*
 * Drives one SMU channel through its UnitLink. Each setter sends a command made of the channel
 * word, "set", a setting and a value, remembers the value in a member and reports it to the
 * journal as a write. Each getter queries "get" and a setting, remembers the answer and reports it
 * as a read. Journal keys are "smuN." plus a key that can differ from the command word (range is
 * "i_range", limiti is "i_limit", limitv is "v_limit"). Automatic ranging starts from the
 * remembered m_range, where a lower number is a larger range, and steps it with setIRange and
 * oneshot.
 */
#include "models/SmuChannel.h"

#include "models/SettingsJournal.h"
#include "util/Failures.h"

#include <QLoggingCategory>

#include <cmath>

namespace models {

namespace {

Q_LOGGING_CATEGORY(lcSmuChannel, "models.SmuChannel")

QString channelWord(int number)
{
    // Any number but 1 or 2 throws from the initialiser list, so construction ends before the body
    // queries the unit.
    if (number != 1 && number != 2) {
        throw util::BadArgument(QStringLiteral("An SMU channel is number 1 or 2, not %1.").arg(number));
    }
    // For example, 2 gives "smu2".
    return QStringLiteral("smu%1").arg(number);
}

}  // namespace

SmuChannel::SmuChannel(vantorix::ConnectionTuple connection, int number, vantorix::DeviceFactory factory,
                       SettingsJournal* journal)
    : m_link(std::move(connection), std::move(factory)), m_smuNumber(channelWord(number)), m_journal(journal)
{
    // The enabled state is asked only here; afterwards enabled() returns this remembered value.
    // The release store pairs with the acquire load in enabled().
    m_enabled.store(getCommand("enabled").truthValue(), std::memory_order_release);
    // Reported as a read, so the journal's latest value is set but no running recording logs it as
    // a write.
    readBack("enabled", enabled());
    qCDebug(lcSmuChannel).noquote() << m_smuNumber << "enabled:" << enabled();
}

void SmuChannel::setCommand(const char* setting, const vantorix::Argument& value)
{
    m_link.set({m_smuNumber, "set", setting, value});
}

void SmuChannel::wrote(const char* key, const QVariant& value) const
{
    if (m_journal != nullptr) {
        // For example, "smu1" and "i_limit" give "smu1.i_limit". Without a journal, nothing is
        // reported.
        m_journal->written(m_smuNumber + QLatin1Char('.') + QLatin1String(key), value);
    }
}

void SmuChannel::readBack(const char* key, const QVariant& value) const
{
    if (m_journal != nullptr) {
        m_journal->read(m_smuNumber + QLatin1Char('.') + QLatin1String(key), value);
    }
}

vantorix::Reply SmuChannel::getCommand(const char* setting)
{
    return m_link.query({m_smuNumber, "get", setting});
}

void SmuChannel::setEnabled(bool value)
{
    // A value equal to the remembered state sends nothing and journals nothing, so repeats never
    // reach a recording.
    if (value == enabled()) {
        return;
    }
    setCommand("enabled", value);
    // The state is stored only after setCommand returns, so a send that throws leaves both the
    // memory and the journal unchanged.
    m_enabled.store(value, std::memory_order_release);
    wrote("enabled", value);
}

int SmuChannel::iRange()
{
    // Reading the range also moves the starting point of autoRangeSetVoltage.
    m_range = getCommand("range").integer();
    readBack("i_range", m_range);
    return m_range;
}

void SmuChannel::setIRange(int range)
{
    // Refused before anything is sent: the unit must never be left on a range it lacks.
    if (range < LARGEST_RANGE || range > SMALLEST_RANGE) {
        throw util::BadArgument(QStringLiteral("The current range must be from %1 to %2, not %3.")
                                    .arg(LARGEST_RANGE)
                                    .arg(SMALLEST_RANGE)
                                    .arg(range));
    }
    // The limit is computed before the first command goes out. The range and its limit are each
    // journaled right after their own send, so if the limit send throws, the range write is
    // already recorded.
    const double limit = currentLimitFor(range);
    setCommand("range", range);
    m_range = range;
    wrote("i_range", range);
    setCommand("limiti", limit);
    m_currentLimit = limit;
    wrote("i_limit", limit);
}

int SmuChannel::osr()
{
    m_osr = getCommand("osr").integer();
    readBack("osr", m_osr);
    return m_osr;
}

void SmuChannel::setOsr(int osr)
{
    setCommand("osr", osr);
    m_osr = osr;
    wrote("osr", osr);
}

double SmuChannel::voltageLimit()
{
    m_voltageLimit = getCommand("limitv").number();
    readBack("v_limit", m_voltageLimit);
    return m_voltageLimit;
}

void SmuChannel::setVoltageLimit(double v)
{
    setCommand("limitv", v);
    m_voltageLimit = v;
    wrote("v_limit", v);
}

double SmuChannel::currentLimit()
{
    m_currentLimit = getCommand("limiti").number();
    readBack("i_limit", m_currentLimit);
    return m_currentLimit;
}

void SmuChannel::setCurrentLimit(double i)
{
    setCommand("limiti", i);
    m_currentLimit = i;
    wrote("i_limit", i);
}

double SmuChannel::voltage()
{
    m_voltage = getCommand("voltage").number();
    readBack("voltage", m_voltage);
    return m_voltage;
}

void SmuChannel::setVoltage(double v)
{
    setCommand("voltage", v);
    m_voltage = v;
    wrote("voltage", v);
}

bool SmuChannel::error()
{
    // A reply that is not text counts as no error.
    const vantorix::Reply reply = m_link.query({m_smuNumber, "get", "error"}, vantorix::rawFormat);
    m_error = reply.isText() && reply.text().contains(QLatin1String("true"));
    return m_error;
}

SmuChannelData SmuChannel::reading(const vantorix::Reply& reply, const char* operation) const
{
    // Only the first two entries of the first row are used, in order; further columns and rows are
    // ignored.
    if (reply.isMatrix() && !reply.matrix().empty() && reply.matrix().front().size() >= 2) {
        const vantorix::Array& row = reply.matrix().front();
        return SmuChannelData{row[0], row[1]};
    }
    // The whole reply is logged before ConnectionError is thrown; automatic ranging catches that
    // error.
    qCWarning(lcSmuChannel).noquote() << m_smuNumber << operation << "reply:" << reply.toString();
    throw util::ConnectionError(
        QStringLiteral("Error measuring %1: %2 returned no values.").arg(m_smuNumber, QLatin1String(operation)));
}

SmuChannelData SmuChannel::measure()
{
    return reading(m_link.query({m_smuNumber, "measure"}), "measure");
}

SmuChannelData SmuChannel::oneshot(double v)
{
    const SmuChannelData data = reading(m_link.query({m_smuNumber, "oneshot", v}), "oneshot");
    // The voltage is remembered and journaled only after a reading comes back, so a failed oneshot
    // changes neither.
    m_voltage = v;
    wrote("voltage", v);
    return data;
}

bool SmuChannel::needsLargerRange(double current)
{
    // Because of the short circuit, error() is queried only when the current is not above the
    // range's up threshold.
    return std::abs(current) > thresholdsFor(m_range).up || error();
}

void SmuChannel::autoRangeSetVoltage(double v)
{
    // Called for its check alone; the thresholds it returns are discarded.
    thresholdsFor(m_range);  // fails before anything is sent when the range has no thresholds
    double current = 0.0;
    try {
        current = oneshot(v).current;
    } catch (const util::ConnectionError& failure) {
        // An unanswered oneshot may mean an overloaded range: try larger ones.
        qCWarning(lcSmuChannel).noquote() << m_smuNumber << "autorange oneshot failed:" << failure.message();
        // After the failure is logged, the current is taken as 1.0 and judged by the same up and
        // down tests as a measured value.
        current = 1.0;
    }
    // Each call moves in one direction only. A current between down and up leaves the range as it
    // is.
    if (needsLargerRange(current)) {
        autoRangeUp(v, current);
    } else if (std::abs(current) < thresholdsFor(m_range).down) {
        autoRangeDown(v, current);
    }
}

void SmuChannel::autoRangeUp(double v, double current)
{
    while (needsLargerRange(current)) {
        // On the largest range the loop ends even if the current is still too high.
        if (m_range == LARGEST_RANGE) {
            return;
        }
        // m_range - 1 is the next larger range. setIRange also writes that range's table current
        // limit and journals both values.
        setIRange(m_range - 1);
        try {
            current = oneshot(v).current;
        } catch (const util::ConnectionError& failure) {
            // A failure leaves `current` unchanged, so the loop steps again; repeated failures
            // walk the range down to LARGEST_RANGE, where the method returns.
            qCWarning(lcSmuChannel).noquote() << m_smuNumber << "autorange oneshot failed:" << failure.message();
        }
    }
}

void SmuChannel::autoRangeDown(double v, double current)
{
    while (std::abs(current) < thresholdsFor(m_range).down) {
        if (m_range == SMALLEST_RANGE) {
            return;
        }
        setIRange(m_range + 1);
        // There is no catch here: a failure propagates and leaves the channel on the range just
        // set.
        current = oneshot(v).current;
    }
}

SmuChannelSettings SmuChannel::getProperties()
{
    // Each getter also refreshes its remembered value and the journal. Enabled is taken from
    // memory, not asked.
    const double v = voltage();
    const int range = iRange();
    const int rate = osr();
    const double vLimit = voltageLimit();
    const double iLimit = currentLimit();
    return SmuChannelSettings{enabled(), v, range, rate, vLimit, iLimit};
}

void SmuChannel::initialise(const SmuChannelSettings& settings)
{
    // The range goes first because setIRange writes its table current limit; the setCurrentLimit
    // that follows then replaces that limit with the settings' own. The voltage is set before the
    // output is enabled.
    setIRange(settings.i_range);
    pauseAfterSet();
    setCurrentLimit(settings.i_limit);
    pauseAfterSet();
    setVoltageLimit(settings.v_limit);
    pauseAfterSet();
    setOsr(settings.osr);
    pauseAfterSet();
    setVoltage(settings.voltage);
    pauseAfterSet();
    setEnabled(settings.enabled);
    pauseAfterSet();
}

}  // namespace models
