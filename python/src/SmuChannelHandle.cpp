/*
 * Backs the smu1 and smu2 properties. Each getter reads one setting through the unit's exchange.
 * Each setter first checks the value against the models' bounds, then hands the unit's change a
 * closure that applies it to the channel. Ranges and sampling rates are translated between codes
 * and quantities through the Quantities helpers. The handle remembers the last range it read or
 * set, so that the current limit's bounds can follow it.
 */
#include "SmuChannelHandle.h"

#include "PythonTypes.h"
#include "Quantities.h"
#include "models/CurrentRanges.h"
#include "models/SettingBounds.h"
#include "util/NumberText.h"

#include <cmath>

namespace py = pybind11;

namespace pyquillon {

namespace {

// Every refusal is a ValueError that carries the models' wording.
void refuse(const QString& message)
{
    throw py::value_error(message.toStdString());
}

void requireBounded(double value, const QString& name, double low, double high, const QString& unit)
{
    // NaN fails every comparison, so isfinite is what rejects it; infinities are rejected here
    // too.
    if (!std::isfinite(value) || value < low || value > high) {
        refuse(models::boundedRefusal(name, low, high, unit, util::numberText(value)));
    }
}

void requireCode(int value, const QString& name, int low, int high)
{
    if (value < low || value > high) {
        refuse(models::codeRefusal(name, low, high, QString::number(value)));
    }
}

}  // namespace

SmuChannelHandle::SmuChannelHandle(std::shared_ptr<UnitState> unit, int number)
    : m_unit(std::move(unit)), m_number(number), m_name(QStringLiteral("smu%1").arg(number))
{
}

// Looked up on every call through the shared UnitState rather than kept.
models::SmuChannel& SmuChannelHandle::channel() const
{
    return *m_unit->smu()->getSmuChannel(m_number);
}

QString SmuChannelHandle::settingName(const char* setting) const
{
    return m_name + QLatin1Char('.') + QLatin1String(setting);
}

QString SmuChannelHandle::repr() const
{
    return QStringLiteral("<quillon SMU channel %1 of the unit at %2, %3>")
        .arg(m_name, m_unit->address(), enabled() ? QStringLiteral("on") : QStringLiteral("off"));
}

double SmuChannelHandle::voltage()
{
    return m_unit->exchange([this] { return channel().voltage(); });
}

void SmuChannelHandle::setVoltage(double value)
{
    // Checked before anything reaches the unit, so an out-of-range voltage sends nothing.
    requireBounded(value, settingName("voltage"), -models::MAX_VOLTAGE, models::MAX_VOLTAGE, QStringLiteral("V"));
    models::SmuChannel& target = channel();
    // The closure captures the channel by reference; the setting is named in full, for example
    // 'smu2.voltage'.
    m_unit->change(settingName("voltage"), [&target, value] { target.setVoltage(value); });
}

bool SmuChannelHandle::newRanges() const
{
    // Worked out from the firmware the unit reported, on every call.
    return models::hasNewRanges(m_unit->smu()->firmware());
}

int SmuChannelHandle::rangeCode(const py::handle& amperes, const QString& name) const
{
    return pyquillon::rangeCode(amperes, name, newRanges());
}

double SmuChannelHandle::currentRange()
{
    const int range = m_unit->exchange([this] { return channel().iRange(); });
    // Recorded so that a later setCurrentLimit uses this range's bounds.
    m_knownRange = range;
    return fullScale(range, newRanges());
}

void SmuChannelHandle::setCurrentRange(const py::object& amperes)
{
    const int value = rangeCode(amperes, settingName("current_range"));
    models::SmuChannel& target = channel();
    m_unit->change(settingName("current_range"), [&target, value] { target.setIRange(value); });
    // Set only after change() returns, so a change that throws keeps the previous range.
    m_knownRange = value;
}

double SmuChannelHandle::currentLimit()
{
    return m_unit->exchange([this] { return channel().currentLimit(); });
}

void SmuChannelHandle::setCurrentLimit(double value)
{
    // Passes 0 while no range is known, the case the field's comment describes as any range's
    // bounds applying.
    const auto [low, high] = models::currentLimitBounds(m_knownRange.value_or(0));
    requireBounded(value, settingName("current_limit"), low, high, QStringLiteral("A"));
    models::SmuChannel& target = channel();
    m_unit->change(settingName("current_limit"), [&target, value] { target.setCurrentLimit(value); });
}

double SmuChannelHandle::voltageLimit()
{
    return m_unit->exchange([this] { return channel().voltageLimit(); });
}

void SmuChannelHandle::setVoltageLimit(double value)
{
    const QString name = settingName("voltage_limit");
    requireBounded(value, name, 0.0, models::MAX_VOLTAGE, QStringLiteral("V"));
    // The bounded check admits 0, so a limit of exactly 0 V is refused separately with its own
    // message.
    if (value <= 0.0) {
        refuse(models::limitRefusal(name, util::numberText(value)));
    }
    models::SmuChannel& target = channel();
    m_unit->change(name, [&target, value] { target.setVoltageLimit(value); });
}

int SmuChannelHandle::osr()
{
    return m_unit->exchange([this] { return channel().osr(); });
}

void SmuChannelHandle::setOsr(int value)
{
    // osr takes codes directly; only the MIN_OSR..MAX_OSR span is checked.
    requireCode(value, settingName("osr"), models::MIN_OSR, models::MAX_OSR);
    models::SmuChannel& target = channel();
    m_unit->change(settingName("osr"), [&target, value] { target.setOsr(value); });
}

int SmuChannelHandle::samplingRate()
{
    // One exchange reads the code, then samples() maps it to a count, raising ValueError for a
    // code with no known count.
    return samples(osr());
}

void SmuChannelHandle::setSamplingRate(const py::object& count)
{
    // Converts the count to a code, then goes through setOsr, so the same check and change apply.
    setOsr(osrCode(count, settingName("sampling_rate")));
}

bool SmuChannelHandle::enabled() const
{
    // Unlike the other getters, this is not routed through exchange.
    return channel().enabled();
}

void SmuChannelHandle::setEnabled(bool value)
{
    models::SmuChannel& target = channel();
    // The only setter that passes true as change()'s third argument.
    m_unit->change(
        settingName("enabled"), [&target, value] { target.setEnabled(value); }, true);
}

bool SmuChannelHandle::tripped()
{
    return m_unit->exchange([this] { return channel().error(); });
}

py::object SmuChannelHandle::measure()
{
    const models::SmuChannelData reading = m_unit->exchange([this] { return channel().measure(); });
    // Builds a quillon.Reading from the single measurement.
    return PythonTypes::get().reading(reading.voltage, reading.current);
}

}  // namespace pyquillon
