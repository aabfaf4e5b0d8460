#pragma once

#include "models/PendingCall.h"
#include "models/data_models/SmuChannelSettings.h"

#include <QObject>
#include <QString>

class SmuPanelView;

namespace models {
class SmuChannel;
}

// Turns the user's actions on one SMU panel into requests and puts readings on the panel.
// A request is a models::PendingCall: the channel operation bound to the channel and the
// new value, keyed "<channel>.<setting>" ("smu1.voltage"); whoever receives it performs it
// now or hands it to the measurement loop. The presenter itself never talks to the unit.
//
// The panel's notifications also fire when the program sets a control (loading the unit's
// settings, refilling the range list), and requests are emitted then too: connect the
// signals only once the panel is loaded.
//
// Threads: GUI thread. The calls it emits hold a plain pointer to the channel, which the
// unit object owns: they must be performed, or dropped, while that unit lives. updateLcd
// reads the channel's on/off flag, which the loop may write (it is atomic).
class SmuChannelPresenter : public QObject {
    Q_OBJECT

public:
    SmuChannelPresenter(SmuPanelView* panel, models::SmuChannel* channel, QObject* parent = nullptr);

    SmuPanelView* const view;
    models::SmuChannel* const smu_channel;

signals:
    // The panel's power button was clicked: the channel and everything the panel shows,
    // `enabled` being the button's state now.
    void smu_toggle(models::SmuChannel* channel, const models::SmuChannelSettings& settings);
    // A setting the user changed on the panel, keyed by what it sets:
    //   "<ch>.voltage"  setVoltage(V)
    //   "<ch>.i_range"  setIRange(range 1 to 5), then setCurrentLimit(the field's limit)
    //   "<ch>.osr"      setOsr(code 1 to 9)
    //   "<ch>.v_limit"  setVoltageLimit(V)
    //   "<ch>.i_limit"  setCurrentLimit(A)
    void setting_signal(const models::PendingCall& call);

public slots:
    // Texts from readingText; a channel that is off shows "--.---" with the units given.
    void updateLcd(const QString& voltageText, const QString& voltageUnit, const QString& currentText,
                   const QString& currentUnit);

    // The panel's notifications.
    void toggleSmu(bool checked);
    void changeVoltage(double v);
    // A list position; -1 (the list emptied while it is refilled) is no range and asks
    // for nothing.
    void changeCurrentRange(int index);
    void changeOsr(int index);
    void changeVoltageLimit(double v);
    // Takes the limit in A from the field; the notified number is in the field's mA or μA.
    void changeCurrentLimit();

private:
    QString key(const char* setting) const;
};
