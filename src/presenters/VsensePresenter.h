#pragma once

#include "models/PendingCall.h"
#include "models/data_models/VsenseSettings.h"

#include <QObject>
#include <QString>

class VsensePanelView;

namespace models {
class VsenseChannel;
}

// Turns the user's actions on one Vsense panel into requests and puts readings on the
// panel; requests and threads as for SmuChannelPresenter (keys "vsense1.osr").
class VsensePresenter : public QObject {
    Q_OBJECT

public:
    VsensePresenter(VsensePanelView* panel, models::VsenseChannel* channel, QObject* parent = nullptr);

    VsensePanelView* const view;
    models::VsenseChannel* const vs_channel;

signals:
    // The panel's power button was clicked: the channel and what the panel shows.
    void toggle(models::VsenseChannel* channel, const models::VsenseSettings& settings);
    // setOsr(code 1 to 9), "<ch>.osr": the one setting of a Vsense panel.
    void setting_signal(const models::PendingCall& call);

public slots:
    // A channel that is off shows "--.---" with the unit given.
    void updateLcd(const QString& voltageText, const QString& voltageUnit);

    void toggleVsense();
    // -1 (an emptied list) asks for nothing.
    void changeOsr(int index);
};
