/*
 * Builds one SMU channel's panel in the Front Panel tab: settings boxes on the left, the power
 * button and "Overcurrent" label in the middle, and voltage and current displays with their limit
 * fields on the right. The range list drops its automatic entry, so a channel's range n sits at
 * position n − 1. Every range change reaches the current-limit box first, which updates its unit
 * and bounds. setSettings and getSettings convert between the panel and a SmuChannelSettings, with
 * the current limit held in A. The displays show a placeholder reading until updateLcd supplies
 * values, and again after resetLcd or an overcurrent.
 */
#include "views/front_panel/SmuPanelView.h"

#include "KelvraWidgets/ExpandingLabel.h"
#include "KelvraWidgets/FixedLabel.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "KelvraWidgets/WidgetTips.h"
#include "views/front_panel/ComplianceLabel.h"
#include "views/front_panel/CurrentLimitSpinBox.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Shown whenever there is no measurement: at construction, on reset and after an overcurrent.
const QString noReading = QStringLiteral("--.---");
// Readings shorter than this are padded on the right with zeros, so "1.2" shows as "1.2000".
// Longer readings are not cut.
constexpr int filledLength = 6;

// A label that names `field` for keyboard and assistive users: its buddy gets the
// label's text as accessible name and its tip as description.
QLabel* fieldLabel(const QString& text, QWidget* field)
{
    // The label is parented to the field's parent, which is the panel, so the layout that takes it
    // needs no reparenting.
    auto* label = new QLabel(text, field->parentWidget());
    label->setBuddy(field);
    field->setAccessibleName(text);
    // Copies the tooltip as it is now, so setTips must run before fieldLabel. The constructor sets
    // every tip before its labels are built.
    field->setAccessibleDescription(field->toolTip());
    return label;
}

QGridLayout* displayGrid(OutputLCD* lcd, ExpandingLabel* unit)
{
    auto* grid = new QGridLayout;
    // The display spans columns 1 and 2, and its unit sits in column 4. Only columns 0 to 3
    // stretch, so the unit column keeps its minimum width of 50.
    grid->addWidget(lcd, 0, 1, 1, 2);
    grid->addWidget(unit, 0, 4, Qt::AlignHCenter);
    grid->setColumnMinimumWidth(2, 50);
    grid->setColumnMinimumWidth(4, 50);
    for (int column = 0; column <= 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
    return grid;
}

QGridLayout* pairGrid(QWidget* label, QWidget* field)
{
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    grid->addWidget(label, 0, 0);
    grid->addWidget(field, 0, 1);
    return grid;
}

}  // namespace

// Every widget is built inside the panel: with the theme's style sheet installed, a widget
// moved into it later is styled again (and a list box builds its popup), at every start.
SmuPanelView::SmuPanelView(int number, QWidget* parent)
    : QFrame(parent), smu_number(number), smu_label(new FixedLabel(tr("SMU %1").arg(number), this)),
      voltage_spinbox(new VoltSpinBox(0.0, this)), i_range_box(new RangeComboBox(this)), osr_box(new OSRComboBox(this)),
      power_button(new RGIconToggleButton(QStringLiteral("mdi6.power"), {}, RGIconToggleButton::DEFAULT_SCALE, this)),
      compliance_label(new ComplianceLabel(this)), voltage_lcd(new OutputLCD(noReading, this)),
      voltage_unit(new ExpandingLabel(QStringLiteral("V"), this)), volt_limit_spinbox(new VoltSpinBox(0.0, this)),
      current_lcd(new OutputLCD(noReading, this)), current_unit(new ExpandingLabel(QStringLiteral("A"), this)),
      current_limit_spinbox(new CurrentLimitSpinBox(this))
{
    // Removing the first entry makes position 0 the largest range, matching the limit box's range
    // = position + 1.
    i_range_box->removeItem(0);
    // First receiver: the limit's bounds follow the range before anyone reads the limit.
    connect(i_range_box, &QComboBox::currentIndexChanged, current_limit_spinbox, &CurrentLimitSpinBox::setCurrentRange);
    // If position 0 is already current, this emits nothing, so the next line sets up the limit's
    // unit and bounds directly.
    i_range_box->setCurrentIndex(0);
    current_limit_spinbox->setCurrentRange(0);

    // The three value boxes report only finished entries, not each keystroke.
    voltage_spinbox->setKeyboardTracking(false);
    volt_limit_spinbox->setKeyboardTracking(false);
    current_limit_spinbox->setKeyboardTracking(false);

    const QString channel = QString::number(number);
    setTips(tr("Set the output voltage of SMU %1.").arg(channel), voltage_spinbox);
    setTips(tr("Set the current range of SMU %1.").arg(channel), i_range_box);
    setTips(tr("Set the sampling rate of SMU %1.").arg(channel), osr_box);
    setTips(tr("Turn SMU %1 on or off.").arg(channel), power_button);
    setTips(tr("Set the maximum allowed voltage for SMU %1.").arg(channel), volt_limit_spinbox);
    setTips(tr("Set the maximum allowed current for SMU %1.").arg(channel), current_limit_spinbox);
    // The power button is named by its tip; the other fields get their names from fieldLabel
    // below.
    power_button->setAccessibleName(power_button->toolTip());

    voltage_lcd->setAccessibleDescription(tr("SMU %1 voltage").arg(channel));
    current_lcd->setAccessibleDescription(tr("SMU %1 current").arg(channel));
    // Starts with the placeholder readings and the plain "V" and "A" units.
    resetLcd();

    auto* settings = new QGridLayout;
    settings->setSpacing(10);
    settings->addWidget(smu_label, 0, 0, 1, 2);
    settings->addWidget(fieldLabel(tr("Output Voltage"), voltage_spinbox), 1, 0);
    settings->addWidget(voltage_spinbox, 1, 1);
    settings->addWidget(fieldLabel(tr("Current Range"), i_range_box), 2, 0);
    settings->addWidget(i_range_box, 2, 1);
    settings->addWidget(fieldLabel(tr("Sampling Rate"), osr_box), 3, 0);
    settings->addWidget(osr_box, 3, 1);

    auto* voltageLimit = pairGrid(fieldLabel(tr("Voltage Limit"), volt_limit_spinbox), volt_limit_spinbox);
    auto* currentLimit = pairGrid(fieldLabel(tr("Current Limit"), current_limit_spinbox), current_limit_spinbox);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(20, 5, 20, 20);
    grid->setColumnMinimumWidth(1, 110);
    grid->setRowStretch(0, 0);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(3, 0);
    // The settings column spans rows 0 to 2 on the left.
    grid->addLayout(settings, 0, 0, 3, 1);
    // The button and the displays end above row 2, so that the "Overcurrent" label and the
    // limit fields there never cover them, however small the window.
    grid->addWidget(power_button, 0, 1, 2, 1, Qt::AlignCenter);
    grid->addWidget(compliance_label, 2, 1, 1, 1, Qt::AlignCenter);
    grid->addLayout(displayGrid(voltage_lcd, voltage_unit), 0, 2, 2, 3);
    grid->addLayout(voltageLimit, 2, 2, 1, 3, Qt::AlignCenter);
    grid->addLayout(displayGrid(current_lcd, current_unit), 0, 5, 2, 3);
    grid->addLayout(currentLimit, 2, 5, 1, 3, Qt::AlignCenter);

    // Keyboard order follows the panel's reading order.
    setTabOrder(voltage_spinbox, i_range_box);
    setTabOrder(i_range_box, osr_box);
    setTabOrder(osr_box, power_button);
    setTabOrder(power_button, volt_limit_spinbox);
    setTabOrder(volt_limit_spinbox, current_limit_spinbox);
}

void SmuPanelView::setSettings(const models::SmuChannelSettings& settings)
{
    voltage_spinbox->setValue(settings.voltage);
    // Settings count ranges from 1 while the list starts at the largest range, so range 1 goes to
    // position 0. Setting the range first lets the limit box switch its unit and bounds before the
    // limit is written.
    i_range_box->setCurrentIndex(settings.i_range - 1);
    // The sampling-rate list is also positioned from 1, so osr 1 goes to position 0.
    osr_box->setCurrentIndex(settings.osr - 1);
    volt_limit_spinbox->setValue(settings.v_limit);
    // The stored limit is in A, while the box shows mA or μA. For example, 0.01 A is written as 10
    // in mA or as 10000 in μA.
    const bool milliamps = current_limit_spinbox->suffix().contains(QLatin1Char('m'));
    current_limit_spinbox->setValue(settings.i_limit * (milliamps ? 1e3 : 1e6));
    power_button->setChecked(settings.enabled);
}

models::SmuChannelSettings SmuPanelView::getSettings() const
{
    models::SmuChannelSettings settings;
    settings.enabled = power_button->isChecked();
    settings.voltage = voltage_spinbox->value();
    // The inverse of setSettings: list positions plus one, and the current limit back in A through
    // the box's own value().
    settings.i_range = i_range_box->currentIndex() + 1;
    settings.osr = osr_box->currentIndex() + 1;
    settings.v_limit = volt_limit_spinbox->value();
    settings.i_limit = current_limit_spinbox->value();
    return settings;
}

void SmuPanelView::updateLcd(const QString& voltage, const QString& voltageUnit, const QString& current,
                             const QString& currentUnit)
{
    // Pads each reading to six characters with zeros before showing it.
    showOnLcd(voltage_lcd, voltage.leftJustified(filledLength, QLatin1Char('0')));
    voltage_unit->setText(voltageUnit);
    showOnLcd(current_lcd, current.leftJustified(filledLength, QLatin1Char('0')));
    current_unit->setText(currentUnit);
}

void SmuPanelView::resetLcd()
{
    showOnLcd(voltage_lcd, noReading);
    voltage_unit->setText(QStringLiteral("V"));
    showOnLcd(current_lcd, noReading);
    current_unit->setText(QStringLiteral("A"));
}

void SmuPanelView::toggleSmu(bool checked)
{
    power_button->setChecked(checked);
    // setChecked alone does not emit clicked, so it is emitted by hand for listeners of the
    // button's clicks.
    emit power_button->clicked();
    if (checked) {
        // Switching on clears an earlier "Overcurrent"; switching off leaves it shown.
        compliance_label->clear();
    }
}

void SmuPanelView::changeVoltage(double voltage)
{
    voltage_spinbox->setValue(voltage);
}

void SmuPanelView::changeIRange(int index)
{
    i_range_box->setCurrentIndex(index);
}

void SmuPanelView::setCompliance(bool compliance)
{
    // An overcurrent shows the label, shows the button as off and puts the placeholder readings
    // back.
    if (compliance) {
        compliance_label->setText(tr("Overcurrent"));
        power_button->setChecked(false);
        resetLcd();
    } else {
        compliance_label->clear();
    }
}

void SmuPanelView::setCurrentRanges(bool new_ranges)
{
    // Set before the list is refilled, because the refill changes the position and the limit box
    // reads this flag when the range changes.
    current_limit_spinbox->new_ranges = new_ranges;
    if (new_ranges) {
        i_range_box->setNewVersionRanges();
    } else {
        i_range_box->setOldVersionRanges();
    }
    // The refilled list has the automatic entry again, so it is removed as at construction.
    i_range_box->removeItem(0);
}

void SmuPanelView::showOnLcd(OutputLCD* lcd, const QString& text)
{
    lcd->display(text);
    // The display's accessible name follows the shown text, so assistive tools read the current
    // value.
    lcd->setAccessibleName(text);
}
