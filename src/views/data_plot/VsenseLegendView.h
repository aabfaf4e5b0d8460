#pragma once

#include "models/data_models/VsenseSettings.h"

#include <QColor>
#include <QGroupBox>
#include <QString>

class QLabel;
class RGIconToggleButton;
class ToggleSwitch;

// The legend panel of one voltage-sense channel beside the plots: its line colour, a switch
// that shows or hides its curve, and a copy of the channel's power button. GUI thread only.
class VsenseLegendView : public QGroupBox {
    Q_OBJECT

public:
    explicit VsenseLegendView(int vsense_number, QWidget* parent = nullptr);

    int vsenseNumber() const { return m_vsenseNumber; }
    QColor lineColour() const { return m_lineColour; }

    RGIconToggleButton* const power_button;
    QLabel* const line_icon;
    ToggleSwitch* const voltage_switch;
    QLabel* const voltage_label;

public slots:
    // Only the power button; the curve switch stays usable. Hides QWidget::setEnabled.
    void setEnabled(bool enabled);
    // The curve switch; disabling also switches it off, which hides the curve.
    void switchOn(bool enabled);
    void updateTheme(const QString& theme);
    void setSettings(const models::VsenseSettings& settings);
    void toggleVsense(bool enabled);

private:
    void drawLineIcon(const QString& theme);

    int m_vsenseNumber;
    QColor m_lineColour;
};
