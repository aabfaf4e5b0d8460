#pragma once

#include "models/data_models/SmuChannelSettings.h"

#include <QFrame>
#include <QString>

class ComplianceLabel;
class CurrentLimitSpinBox;
class ExpandingLabel;
class FixedLabel;
class OSRComboBox;
class OutputLCD;
class QLabel;
class RGIconToggleButton;
class RangeComboBox;
class VoltSpinBox;

// The front panel of one SMU channel: output voltage, current range, sampling rate, the
// voltage and current limits, the power button, the two displays and the "Overcurrent"
// indication. It shows what it is told and exposes its controls; the channel presenter
// turns their notifications into requests. GUI thread only.
class SmuPanelView : public QFrame {
    Q_OBJECT

public:
    // `number` is 1 or 2; it appears in the title and the tips.
    explicit SmuPanelView(int number, QWidget* parent = nullptr);

    const int smu_number;

    FixedLabel* const smu_label;
    VoltSpinBox* const voltage_spinbox;
    // Five ranges, largest first: position i is the unit's range i + 1.
    RangeComboBox* const i_range_box;
    // Position i is the unit's sampling-rate code i + 1.
    OSRComboBox* const osr_box;
    RGIconToggleButton* const power_button;
    ComplianceLabel* const compliance_label;
    OutputLCD* const voltage_lcd;
    ExpandingLabel* const voltage_unit;
    VoltSpinBox* const volt_limit_spinbox;
    OutputLCD* const current_lcd;
    ExpandingLabel* const current_unit;
    CurrentLimitSpinBox* const current_limit_spinbox;

    // Range, then everything that depends on it: the current limit is set after the range
    // list has moved its bounds. Values outside a field's bounds are clamped.
    void setSettings(const models::SmuChannelSettings& settings);
    // What the panel shows now, the current limit in A.
    models::SmuChannelSettings getSettings() const;

public slots:
    // Reading texts from the reading format; each shorter than six characters is filled
    // with "0" on the right ("1.2" shows as 1.2000).
    void updateLcd(const QString& voltage, const QString& voltageUnit, const QString& current,
                   const QString& currentUnit);
    // "--.---" on both displays, units "V" and "A".
    void resetLcd();
    // The power button follows `checked`, then announces a click (with no checked state),
    // as if the button had been pressed; switching on clears "Overcurrent".
    void toggleSmu(bool checked);
    void changeVoltage(double voltage);
    void changeIRange(int index);
    // True: "Overcurrent", power off, displays reset. False: the indication cleared.
    void setCompliance(bool compliance);
    // Refills the range list with the newer (firmware 2.4.0 on) or older list; the first
    // range is then selected and the current limit goes to its maximum.
    void setCurrentRanges(bool new_ranges);

private:
    void showOnLcd(OutputLCD* lcd, const QString& text);
};
