/*
 * A Python handle on one Vsense channel of a unit, named "vsense1" or "vsense2", reaching the
 * channel through the shared UnitState each time it is used. Reads and measurements go through
 * exchange(), so they are refused while a stream or sweep has the unit. Writes go through
 * change(), which may queue them for a running stream. The sampling-rate setters are converted
 * into oversampling codes and sent down the same path as osr.
 */
#include "VsenseChannelHandle.h"

#include "Pybind.h"
#include "Quantities.h"
#include "models/SettingBounds.h"

namespace py = pybind11;

namespace pyquillon {

VsenseChannelHandle::VsenseChannelHandle(std::shared_ptr<UnitState> unit, int number)
    : m_unit(std::move(unit)), m_number(number), m_name(QStringLiteral("vsense%1").arg(number))
{
}

models::VsenseChannel& VsenseChannelHandle::channel() const
{
    // The channel is looked up on every call through the session's unit; the pointer is
    // dereferenced without a check.
    return *m_unit->smu()->getVsenseChannel(m_number);
}

QString VsenseChannelHandle::repr() const
{
    return QStringLiteral("<quillon Vsense channel %1 of the unit at %2, %3>")
        .arg(m_name, m_unit->address(), enabled() ? QStringLiteral("on") : QStringLiteral("off"));
}

int VsenseChannelHandle::osr()
{
    return m_unit->exchange([this] { return channel().osr(); });
}

void VsenseChannelHandle::setOsr(int value)
{
    const QString name = m_name + QStringLiteral(".osr");
    // The range is checked before anything goes to the unit, and the error text carries the
    // attribute name, e.g. "vsense1.osr".
    if (value < models::MIN_OSR || value > models::MAX_OSR) {
        throw py::value_error(
            models::codeRefusal(name, models::MIN_OSR, models::MAX_OSR, QString::number(value)).toStdString());
    }
    models::VsenseChannel& target = channel();
    // `target` is captured by reference because the lambda may run later in a stream's loop; the
    // session's unit owns the channel.
    m_unit->change(name, [&target, value] { target.setOsr(value); });
}

int VsenseChannelHandle::samplingRate()
{
    // Reads the code from the unit, then converts it to samples per reading.
    return samples(osr());
}

void VsenseChannelHandle::setSamplingRate(const py::object& count)
{
    // Conversion failures raise here with "<name>.sampling_rate" in the message; a valid count
    // then passes through setOsr's range check.
    setOsr(osrCode(count, m_name + QStringLiteral(".sampling_rate")));
}

bool VsenseChannelHandle::enabled() const
{
    // Read straight from the channel object without exchange(), so it is never refused; repr()
    // relies on this.
    return channel().enabled();
}

void VsenseChannelHandle::setEnabled(bool value)
{
    models::VsenseChannel& target = channel();
    // `true` marks the change as a switch for the session's PendingCall.
    m_unit->change(
        m_name + QStringLiteral(".enabled"), [&target, value] { target.setEnabled(value); }, true);
}

double VsenseChannelHandle::measure()
{
    return m_unit->exchange([this] { return channel().measure(); });
}

}  // namespace pyquillon
