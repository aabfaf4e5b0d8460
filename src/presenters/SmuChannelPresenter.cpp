/*
 * Connects one SMU panel's controls to slots that wrap each change in a keyed PendingCall and emit
 * it through setting_signal; the slots never perform the change themselves. Each call captures the
 * channel pointer and the new value, so the receiver can run it later without touching the panel.
 * The power button emits smu_toggle with a snapshot of the panel's settings. updateLcd masks both
 * readings while the channel reports itself off. A current-range change carries the range and the
 * field's limit together in one call, so the two are applied in that order.
 */
#include "presenters/SmuChannelPresenter.h"

#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "models/SmuChannel.h"
#include "views/front_panel/CurrentLimitSpinBox.h"
#include "views/front_panel/SmuPanelView.h"

namespace {

// The placeholder shown in both readings whenever the channel's own flag says it is off.
const QString noReading = QStringLiteral("--.---");

}  // namespace

SmuChannelPresenter::SmuChannelPresenter(SmuPanelView* panel, models::SmuChannel* channel, QObject* parent)
    : QObject(parent), view(panel), smu_channel(channel)
{
    // Registering the types by name lets them travel through queued signal connections across
    // threads.
    qRegisterMetaType<models::PendingCall>("models::PendingCall");
    qRegisterMetaType<models::SmuChannelSettings>("models::SmuChannelSettings");
    qRegisterMetaType<models::SmuChannel*>("models::SmuChannel*");

    // setChecked does not emit clicked, so only a click sends smu_toggle; a program change of the
    // button does not.
    connect(view->power_button, &QAbstractButton::clicked, this, &SmuChannelPresenter::toggleSmu);
    connect(view->voltage_spinbox, &QDoubleSpinBox::valueChanged, this, &SmuChannelPresenter::changeVoltage);
    connect(view->i_range_box, &QComboBox::currentIndexChanged, this, &SmuChannelPresenter::changeCurrentRange);
    connect(view->osr_box, &QComboBox::currentIndexChanged, this, &SmuChannelPresenter::changeOsr);
    connect(view->volt_limit_spinbox, &QDoubleSpinBox::valueChanged, this, &SmuChannelPresenter::changeVoltageLimit);
    // changeCurrentLimit takes no argument, so the notified number is dropped and the slot rereads
    // the field instead.
    connect(view->current_limit_spinbox, &QDoubleSpinBox::valueChanged, this, &SmuChannelPresenter::changeCurrentLimit);
}

QString SmuChannelPresenter::key(const char* setting) const
{
    // The channel's number plus the setting name, so "smu1" and "voltage" give "smu1.voltage";
    // each kind of request gets its own key per channel.
    return smu_channel->smuNumber() + QLatin1Char('.') + QLatin1String(setting);
}

void SmuChannelPresenter::updateLcd(const QString& voltageText, const QString& voltageUnit, const QString& currentText,
                                    const QString& currentUnit)
{
    // The channel's flag decides, not the power button, so readings are masked as soon as the
    // channel itself is off.
    if (smu_channel->enabled()) {
        view->updateLcd(voltageText, voltageUnit, currentText, currentUnit);
    } else {
        // The unit labels are still passed, so only the numbers change to the placeholder.
        view->updateLcd(noReading, voltageUnit, noReading, currentUnit);
    }
}

void SmuChannelPresenter::toggleSmu(bool checked)
{
    // Switching on clears the compliance mark before the request goes out; switching off leaves
    // the mark as it is.
    if (checked) {
        view->setCompliance(false);
    }
    // The settings are read at click time, so the receiver gets exactly what the panel showed
    // then.
    emit smu_toggle(smu_channel, view->getSettings());
}

void SmuChannelPresenter::changeVoltage(double v)
{
    // The value is captured by copy, so a later change of the spin box cannot alter a call that is
    // already queued.
    emit setting_signal({key("voltage"), [channel = smu_channel, v] { channel->setVoltage(v); }});
}

void SmuChannelPresenter::changeCurrentRange(int index)
{
    // An emptied list reports -1; there is no range to ask for.
    if (index < 0) {
        return;
    }
    // List position 0 is range 1, so index 2 asks for range 3.
    const int range = index + 1;
    // The unit takes a new range with that range's own limit. The field has already followed
    // the range (and may have asked for its limit before the range went out), so the limit
    // it shows goes after the range: the unit ends on what the panel shows.
    const double limit = view->current_limit_spinbox->value();
    // Both operations sit in one call, so whoever performs it runs the limit after the range and
    // cannot run one without the other.
    emit setting_signal({key("i_range"), [channel = smu_channel, range, limit] {
                             channel->setIRange(range);
                             channel->setCurrentLimit(limit);
                         }});
}

void SmuChannelPresenter::changeOsr(int index)
{
    if (index < 0) {
        return;
    }
    // List position 0 is code 1, so index 4 sends code 5.
    const int code = index + 1;
    emit setting_signal({key("osr"), [channel = smu_channel, code] { channel->setOsr(code); }});
}

void SmuChannelPresenter::changeVoltageLimit(double v)
{
    emit setting_signal({key("v_limit"), [channel = smu_channel, v] { channel->setVoltageLimit(v); }});
}

void SmuChannelPresenter::changeCurrentLimit()
{
    // The field's value at the moment of notification is what the call sets, whatever the field
    // shows afterwards.
    const double limit = view->current_limit_spinbox->value();
    emit setting_signal({key("i_limit"), [channel = smu_channel, limit] { channel->setCurrentLimit(limit); }});
}
