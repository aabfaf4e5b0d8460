#pragma once

#include "models/data_models/IVCurveSettings.h"

#include <QGroupBox>

class OSRComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class RangeComboBox;
class TimeSpinBox;
class VoltSpinBox;

// The sweep's settings, one labelled row each.
class IVCurveSettingView : public QGroupBox {
    Q_OBJECT

public:
    explicit IVCurveSettingView(QWidget* parent = nullptr);

    // The settings as shown: list positions turned into the unit's codes.
    models::IVCurveSettings getSettings() const;
    // Shows stored settings; the voltage source and the label are left as they are.
    void setSettings(const models::IVCurveSettings& settings);
    // "half": SMU 1 alone; otherwise SMU 1 and SMU 2. The first entry is selected.
    void setBoardType(const QString& board_type);
    // Shows the secondary start, end and step rows, and takes the held voltage's place.
    void setStepSecondary(bool enabled);

    QComboBox* const voltage_source_box;
    RangeComboBox* const current_range_box;
    OSRComboBox* const osr_box;
    VoltSpinBox* const start_v_spinbox;
    VoltSpinBox* const end_v_spinbox;
    VoltSpinBox* const step_v_spinbox;
    TimeSpinBox* const settle_time_spinbox;
    // The rows of two fields; each field is built inside its row.
    QWidget* const hysteresis_row;
    QRadioButton* const hysteresis_yes;
    QRadioButton* const hysteresis_no;
    QWidget* const secondary_row;
    VoltSpinBox* const secondary_v_spinbox;
    // Off by default: the secondary rows below stay hidden until it is ticked.
    QCheckBox* const step_secondary_box;
    VoltSpinBox* const secondary_start_spinbox;
    VoltSpinBox* const secondary_end_spinbox;
    VoltSpinBox* const secondary_step_spinbox;
    QCheckBox* const record_secondary_box;
    QLineEdit* const label_line_edit;

private:
    // A form row: the label and its field(s) share the tip, and each field is named after
    // the label for assistive tools.
    QLabel* addRow(const QString& text, const QString& tip, QWidget* field);
};
