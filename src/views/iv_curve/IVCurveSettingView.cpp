/*
 * Builds the form of IV sweep settings and converts between its fields and a
 * models::IVCurveSettings value. The constructor adds each row through addRow, which attaches the
 * tip, the label's buddy and the accessible name and description. It then wires the secondary Step
 * box to setStepSecondary, which shows the family start/end/step rows and disables the single
 * secondary voltage while stepping. getSettings reads every field into a settings value and
 * setSettings writes one back, mapping the combo boxes' zero-based indices to the settings'
 * numbering. setBoardType refills the voltage source list for the board in use.
 */
#include "views/iv_curve/IVCurveSettingView.h"

#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/TimeSpinBox.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "KelvraWidgets/WidgetTips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

IVCurveSettingView::IVCurveSettingView(QWidget* parent)
    : QGroupBox(parent), voltage_source_box(new QComboBox(this)), current_range_box(new RangeComboBox(this)),
      osr_box(new OSRComboBox(this)), start_v_spinbox(new VoltSpinBox(0.0, this)),
      end_v_spinbox(new VoltSpinBox(1.0, this)), step_v_spinbox(new VoltSpinBox(0.01, this)),
      settle_time_spinbox(new TimeSpinBox(0.1, QStringLiteral("s"), this)), hysteresis_row(new QWidget(this)),
      hysteresis_yes(new QRadioButton(tr("Yes"), hysteresis_row)),
      hysteresis_no(new QRadioButton(tr("No"), hysteresis_row)), secondary_row(new QWidget(this)),
      secondary_v_spinbox(new VoltSpinBox(0.0, secondary_row)),
      step_secondary_box(new QCheckBox(tr("Step"), secondary_row)), secondary_start_spinbox(new VoltSpinBox(0.0, this)),
      secondary_end_spinbox(new VoltSpinBox(1.0, this)), secondary_step_spinbox(new VoltSpinBox(0.5, this)),
      record_secondary_box(new QCheckBox(tr("Record secondary current"), this)), label_line_edit(new QLineEdit(this))
{
    auto* layout = new QFormLayout(this);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // This initial two-channel list is replaced by setBoardType.
    voltage_source_box->addItems({tr("SMU 1"), tr("SMU 2")});
    // A settle time of 0 means no wait at all, which this field type does not offer.
    settle_time_spinbox->setMinimum(0.0);
    settle_time_spinbox->setValue(0.0);
    hysteresis_no->setChecked(true);
    // The group lets only one of Yes and No be checked at a time.
    auto* hysteresisGroup = new QButtonGroup(this);
    hysteresisGroup->addButton(hysteresis_yes);
    hysteresisGroup->addButton(hysteresis_no);
    label_line_edit->setPlaceholderText(tr("Optional"));

    // The two radio buttons share one form row, left-aligned by the trailing stretch.
    auto* hysteresisLayout = new QHBoxLayout(hysteresis_row);
    hysteresisLayout->setContentsMargins(0, 0, 0, 0);
    hysteresisLayout->addWidget(hysteresis_yes);
    hysteresisLayout->addWidget(hysteresis_no);
    hysteresisLayout->addStretch(1);

    addRow(tr("Voltage Source"), tr("The SMU channel to use for the IV measurement."), voltage_source_box);
    addRow(tr("Current Range"), tr("The current range of the SMU channel."), current_range_box);
    addRow(tr("Sampling Rate"), tr("The sampling rate of the SMU channel."), osr_box);
    addRow(tr("Start Voltage"), tr("The start voltage for the IV measurement."), start_v_spinbox);
    addRow(tr("End Voltage"), tr("The end voltage for the IV measurement."), end_v_spinbox);
    addRow(tr("Voltage Step"), tr("The voltage step to use between the start and end voltage."), step_v_spinbox);
    addRow(tr("Voltage Settle Time"), tr("The time to wait between setting the voltage and taking a measurement."),
           settle_time_spinbox);
    const QString hysteresisTip = tr("Whether to perform a hysteresis measurement.");
    // The row's container widget takes no focus, so addRow gives it no buddy or accessible name.
    // The radio buttons get theirs below, each prefixed with the row label, such as "Hysteresis
    // Yes".
    QLabel* hysteresisLabel = addRow(tr("Hysteresis"), hysteresisTip, hysteresis_row);
    setTips(hysteresisTip, hysteresis_yes, hysteresis_no);
    hysteresis_yes->setAccessibleName(hysteresisLabel->text() + QLatin1Char(' ') + hysteresis_yes->text());
    hysteresis_no->setAccessibleName(hysteresisLabel->text() + QLatin1Char(' ') + hysteresis_no->text());
    hysteresis_yes->setAccessibleDescription(hysteresisTip);
    hysteresis_no->setAccessibleDescription(hysteresisTip);
    // The label's shortcut goes to No, the button checked by default.
    hysteresisLabel->setBuddy(hysteresis_no);
    auto* secondaryLayout = new QHBoxLayout(secondary_row);
    secondaryLayout->setContentsMargins(0, 0, 0, 0);
    // The spin box takes the row's spare width and the Step box stays at its natural size.
    secondaryLayout->addWidget(secondary_v_spinbox, 1);
    secondaryLayout->addWidget(step_secondary_box);
    const QString secondaryTip = tr("The voltage to output from the second SMU channel.");
    QLabel* secondaryLabel = addRow(tr("Secondary Voltage"), secondaryTip, secondary_row);
    // The secondary row is a plain container too, so its buddy and accessible text are set here on
    // the spin box.
    secondaryLabel->setBuddy(secondary_v_spinbox);
    secondary_v_spinbox->setAccessibleName(secondaryLabel->text());
    secondary_v_spinbox->setAccessibleDescription(secondaryTip);
    const QString stepTip = tr("Repeat the sweep for a list of secondary voltages, one curve each.");
    setTips(stepTip, step_secondary_box);
    step_secondary_box->setAccessibleName(secondaryLabel->text() + QLatin1Char(' ') + step_secondary_box->text());
    step_secondary_box->setAccessibleDescription(stepTip);
    addRow(tr("Secondary Start"), tr("The first secondary voltage of the family of curves."), secondary_start_spinbox);
    addRow(tr("Secondary End"), tr("The last secondary voltage of the family of curves."), secondary_end_spinbox);
    addRow(tr("Secondary Step"), tr("The step between the secondary voltages of the family of curves."),
           secondary_step_spinbox);
    addRow(tr("Secondary Current"), tr("Also measure the second SMU channel's current at every point."),
           record_secondary_box);
    connect(step_secondary_box, &QCheckBox::toggled, this, &IVCurveSettingView::setStepSecondary);
    // This hides the three family rows at start, matching the unchecked Step box.
    setStepSecondary(false);
    addRow(tr("Measurement Label"), tr("An optional label to use for the IV measurement."), label_line_edit);
}

QLabel* IVCurveSettingView::addRow(const QString& text, const QString& tip, QWidget* field)
{
    auto* label = new QLabel(text, this);
    // The constructor installs a QFormLayout on this widget before any row is added, so the cast
    // holds.
    auto* form = static_cast<QFormLayout*>(layout());
    form->addRow(label, field);
    setTips(tip, label, field);
    // Widgets that take no focus, such as a bare row container, get no buddy or accessible text
    // here. The caller sets those on the row's children instead.
    if (field->focusPolicy() != Qt::NoFocus) {
        label->setBuddy(field);
        field->setAccessibleName(text);
        field->setAccessibleDescription(tip);
    }
    return label;
}

models::IVCurveSettings IVCurveSettingView::getSettings() const
{
    models::IVCurveSettings settings;
    // The channel is numbered from 1, so the first entry, "SMU 1", gives 1. osr is shifted the
    // same way, and current_range keeps the zero-based index.
    settings.voltage_source = voltage_source_box->currentIndex() + 1;
    settings.current_range = current_range_box->currentIndex();
    settings.osr = osr_box->currentIndex() + 1;
    settings.start_voltage = start_v_spinbox->value();
    settings.end_voltage = end_v_spinbox->value();
    settings.step_voltage = step_v_spinbox->value();
    settings.settle_time = settle_time_spinbox->value();
    settings.hysteresis = hysteresis_yes->isChecked();
    settings.secondary_voltage = secondary_v_spinbox->value();
    settings.step_secondary = step_secondary_box->isChecked();
    settings.secondary_start = secondary_start_spinbox->value();
    settings.secondary_end = secondary_end_spinbox->value();
    settings.secondary_step = secondary_step_spinbox->value();
    settings.record_secondary = record_secondary_box->isChecked();
    settings.plot_label = label_line_edit->text();
    return settings;
}

void IVCurveSettingView::setSettings(const models::IVCurveSettings& settings)
{
    current_range_box->setCurrentIndex(settings.current_range);
    // This undoes the +1 of getSettings, so osr 1 selects the first entry.
    osr_box->setCurrentIndex(settings.osr - 1);
    start_v_spinbox->setValue(settings.start_voltage);
    end_v_spinbox->setValue(settings.end_voltage);
    step_v_spinbox->setValue(settings.step_voltage);
    settle_time_spinbox->setValue(settings.settle_time);
    hysteresis_yes->setChecked(settings.hysteresis);
    // Both buttons are set so the result does not depend on the group's exclusivity.
    hysteresis_no->setChecked(!settings.hysteresis);
    secondary_v_spinbox->setValue(settings.secondary_voltage);
    secondary_start_spinbox->setValue(settings.secondary_start);
    secondary_end_spinbox->setValue(settings.secondary_end);
    secondary_step_spinbox->setValue(settings.secondary_step);
    record_secondary_box->setChecked(settings.record_secondary);
    step_secondary_box->setChecked(settings.step_secondary);
    // setChecked emits toggled only when the state changes, so the rows are updated directly to
    // match even when the box already had this state.
    setStepSecondary(settings.step_secondary);
}

void IVCurveSettingView::setStepSecondary(bool enabled)
{
    auto* form = static_cast<QFormLayout*>(layout());
    for (QWidget* field : {static_cast<QWidget*>(secondary_start_spinbox), static_cast<QWidget*>(secondary_end_spinbox),
                           static_cast<QWidget*>(secondary_step_spinbox)}) {
        // setRowVisible hides the field's label as well as the field.
        form->setRowVisible(field, enabled);
    }
    secondary_v_spinbox->setEnabled(!enabled);
}

void IVCurveSettingView::setBoardType(const QString& board_type)
{
    // Clearing the list drops the previous choice. For a board type of "half" only SMU 1 remains;
    // any other value gives both channels.
    voltage_source_box->clear();
    voltage_source_box->addItem(tr("SMU 1"));
    if (board_type != QLatin1String("half")) {
        voltage_source_box->addItem(tr("SMU 2"));
    }
    // The first channel, SMU 1, is selected whatever was chosen before.
    voltage_source_box->setCurrentIndex(0);
}
