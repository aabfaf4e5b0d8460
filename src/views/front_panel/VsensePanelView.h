#pragma once

#include "models/data_models/VsenseSettings.h"

#include <QFrame>
#include <QString>

class ExpandingLabel;
class FixedLabel;
class OSRComboBox;
class OutputLCD;
class RGIconToggleButton;

// The front panel of one voltage-sense channel: power button, display and sampling rate.
// GUI thread only.
class VsensePanelView : public QFrame {
    Q_OBJECT

public:
    // `number` is 1 or 2; it appears in the title and the tips.
    explicit VsensePanelView(int number, QWidget* parent = nullptr);

    const int vs_number;

    FixedLabel* const vsense_label;
    RGIconToggleButton* const power_button;
    OutputLCD* const voltage_lcd;
    ExpandingLabel* const voltage_unit;
    // Position i is the unit's sampling-rate code i + 1.
    OSRComboBox* const osr_box;

    void setSettings(const models::VsenseSettings& settings);
    models::VsenseSettings getSettings() const;

public slots:
    // A reading text shorter than six characters is filled with "0" on the right.
    void updateLcd(const QString& voltage, const QString& voltageUnit);
    // "--.---", unit "V".
    void resetLcd();
    // The power button follows `enabled`, then announces a click as if it had been pressed.
    void toggleVsense(bool enabled);
};
