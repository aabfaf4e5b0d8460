#pragma once

#include "models/data_models/SmuChannelSettings.h"

#include <QColor>
#include <QGroupBox>
#include <QString>

class QLabel;
class RangeComboBox;
class RGIconToggleButton;
class ToggleSwitch;
class VoltSpinBox;

// The legend panel of one SMU channel beside the plots: its line colour, switches that show
// or hide its two curves, and copies of the channel's power button, output voltage and
// current range. The copies are kept in step with the front panel by whoever owns both;
// this view only shows and reports. GUI thread only.
class SmuLegendView : public QGroupBox {
    Q_OBJECT

public:
    explicit SmuLegendView(int smu_number, QWidget* parent = nullptr);

    int smuNumber() const { return m_smuNumber; }
    // The colour the line icon is drawn in now.
    QColor lineColour() const { return m_lineColour; }

    RGIconToggleButton* const power_button;
    QLabel* const line_icon;
    ToggleSwitch* const voltage_switch;
    QLabel* const voltage_label;
    ToggleSwitch* const current_switch;
    QLabel* const current_label;
    QLabel* const output_voltage_label;
    VoltSpinBox* const voltage_spinbox;
    QLabel* const current_range_label;
    RangeComboBox* const i_range_box;

public slots:
    // Only the channel controls (power, voltage, range); the curve switches stay usable.
    // Hides QWidget::setEnabled on purpose.
    void setEnabled(bool enabled);
    // The curve switches; disabling also switches both off, which hides the curves.
    void switchOn(bool enabled);
    void updateTheme(const QString& theme);
    void setSettings(const models::SmuChannelSettings& settings);
    void toggleSmu(bool checked);
    void changeVoltage(double voltage);
    // An index of the range box (0 = the largest range).
    void changeIRange(int i_range);
    // The list of the firmware from 2.4.0 on (true) or of older firmware (false), without
    // the automatic range.
    void setCurrentRanges(bool new_ranges);

private:
    void drawLineIcon(const QString& theme);

    int m_smuNumber;
    QColor m_lineColour;
};
