/*
 * Follows the same pattern as the SMU panel presenter with a single setting. The power button
 * emits toggle with the panel's settings, and an OSR change emits a PendingCall keyed with the
 * channel's number and ".osr". updateLcd masks the reading while the channel is off.
 */
#include "presenters/VsensePresenter.h"

#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "models/VsenseChannel.h"
#include "views/front_panel/VsensePanelView.h"

VsensePresenter::VsensePresenter(VsensePanelView* panel, models::VsenseChannel* channel, QObject* parent)
    : QObject(parent), view(panel), vs_channel(channel)
{
    // Registering the types by name lets them travel through queued connections.
    qRegisterMetaType<models::PendingCall>("models::PendingCall");
    qRegisterMetaType<models::VsenseSettings>("models::VsenseSettings");
    qRegisterMetaType<models::VsenseChannel*>("models::VsenseChannel*");

    // Only a click sends toggle; setChecked does not emit clicked.
    connect(view->power_button, &QAbstractButton::clicked, this, &VsensePresenter::toggleVsense);
    connect(view->osr_box, &QComboBox::currentIndexChanged, this, &VsensePresenter::changeOsr);
}

void VsensePresenter::updateLcd(const QString& voltageText, const QString& voltageUnit)
{
    // The channel's flag decides, not the button.
    view->updateLcd(vs_channel->enabled() ? voltageText : QStringLiteral("--.---"), voltageUnit);
}

void VsensePresenter::toggleVsense()
{
    emit toggle(vs_channel, view->getSettings());
}

void VsensePresenter::changeOsr(int index)
{
    if (index < 0) {
        return;
    }
    // List position 0 is code 1; the -1 of an emptied list was turned away above.
    const int code = index + 1;
    // The code is captured by copy, so the call can run later on another thread.
    emit setting_signal(
        {vs_channel->vsNumber() + QStringLiteral(".osr"), [channel = vs_channel, code] { channel->setOsr(code); }});
}
