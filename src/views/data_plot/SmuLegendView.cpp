/*
 * Builds the legend panel of one SMU channel: a power button, a line-colour icon, two switches
 * that show or hide the voltage and current curves, an output-voltage box and a current-range
 * list. The range list drops its first entry, so position 0 is the largest range and a channel's
 * range n sits at position n − 1. Range changes made by the code run under signal blockers, so
 * listeners hear only the user's choices. setEnabled covers only the channel controls, while
 * switchOn covers the curve switches and unchecks them when disabling them. The line colour is
 * stored as well as drawn, so lineColour() reports what the icon shows.
 */
#include "views/data_plot/SmuLegendView.h"

#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "KelvraWidgets/WidgetTips.h"
#include "util/Defaults.h"
#include "views/data_plot/LegendLineIcon.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

SmuLegendView::SmuLegendView(int smu_number, QWidget* parent)
    : QGroupBox(parent), power_button(new RGIconToggleButton(QStringLiteral("mdi6.power"), {}, 0.9, this)),
      line_icon(new QLabel(this)), voltage_switch(new ToggleSwitch(this)),
      voltage_label(new QLabel(tr("SMU %1 Voltage").arg(smu_number), this)), current_switch(new ToggleSwitch(this)),
      current_label(new QLabel(tr("SMU %1 Current").arg(smu_number), this)),
      output_voltage_label(new QLabel(tr("Output Voltage"), this)), voltage_spinbox(new VoltSpinBox(0.0, this)),
      current_range_label(new QLabel(tr("Current Range"), this)), i_range_box(new RangeComboBox(this)),
      m_smuNumber(smu_number)
{
    setAccessibleName(tr("SMU %1 Legend").arg(smu_number));

    const QString powerTip = tr("Turn SMU %1 on or off.").arg(smu_number);
    setTips(powerTip, power_button);
    power_button->setAccessibleName(powerTip);
    power_button->setCheckable(true);
    power_button->setChecked(false);

    line_icon->setFixedSize(LegendLineIcon::SIZE, LegendLineIcon::SIZE);
    line_icon->setAccessibleName(tr("SMU %1 line colour").arg(smu_number));

    // Both curve switches get the same setup. Each starts checked, so both curves show, and each
    // is named by its label's text for assistive tools.
    for (auto [toggle, label, quantity] : {std::tuple{voltage_switch, voltage_label, tr("voltage")},
                                           std::tuple{current_switch, current_label, tr("current")}}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
        toggle->setAccessibleName(label->text());
        label->setBuddy(toggle);
        // The quantity word is inserted second, giving for example "Toggle whether to show SMU 2
        // current in the plot."
        setTips(tr("Toggle whether to show SMU %1 %2 in the plot.").arg(smu_number).arg(quantity), toggle, label);
    }

    // With keyboard tracking off, the value changes only when typing is finished, not at every
    // keystroke.
    voltage_spinbox->setKeyboardTracking(false);
    const QString voltageTip = tr("Set SMU %1 output voltage.").arg(smu_number);
    setTips(voltageTip, voltage_spinbox);
    voltage_spinbox->setAccessibleName(output_voltage_label->text());
    voltage_spinbox->setAccessibleDescription(voltageTip);
    output_voltage_label->setBuddy(voltage_spinbox);

    {
        // Removing the first entry moves the current index; the blocker keeps that move from
        // reaching any listener.
        const QSignalBlocker quiet(i_range_box);
        i_range_box->removeItem(0);
        i_range_box->setCurrentIndex(0);
    }
    const QString rangeTip = tr("Set SMU %1 current range.").arg(smu_number);
    setTips(rangeTip, i_range_box);
    i_range_box->setAccessibleName(current_range_label->text());
    i_range_box->setAccessibleDescription(rangeTip);
    current_range_label->setBuddy(i_range_box);

    auto* switches = new QGridLayout;
    switches->addWidget(voltage_switch, 0, 0);
    switches->addWidget(voltage_label, 0, 1);
    switches->addWidget(current_switch, 1, 0);
    switches->addWidget(current_label, 1, 1);

    auto* settings = new QGridLayout;
    settings->addWidget(output_voltage_label, 0, 0);
    settings->addWidget(voltage_spinbox, 0, 1);
    settings->addWidget(current_range_label, 1, 0);
    settings->addWidget(i_range_box, 1, 1);
    settings->setColumnStretch(1, 1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(power_button, 0, 0);
    layout->addWidget(line_icon, 0, 1);
    layout->addLayout(switches, 0, 2);
    layout->addLayout(settings, 1, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    // Tab order runs power, the two switches, then the voltage and range boxes, matching the
    // layout's reading order.
    setTabOrder(power_button, voltage_switch);
    setTabOrder(voltage_switch, current_switch);
    setTabOrder(current_switch, voltage_spinbox);
    setTabOrder(voltage_spinbox, i_range_box);

    drawLineIcon(QStringLiteral("dark"));
    // Starts disabled until startup properties arrive; only the channel controls are affected, so
    // the curve switches stay usable.
    setEnabled(false);
}

void SmuLegendView::setEnabled(bool enabled)
{
    power_button->setEnabled(enabled);
    voltage_spinbox->setEnabled(enabled);
    i_range_box->setEnabled(enabled);
}

void SmuLegendView::switchOn(bool enabled)
{
    // The loop applies the same rule to both switches; disabling also unchecks, while enabling
    // leaves the checked state as it was.
    for (ToggleSwitch* toggle : {voltage_switch, current_switch}) {
        toggle->setEnabled(enabled);
        if (!enabled) {
            toggle->setChecked(false);
        }
    }
}

void SmuLegendView::updateTheme(const QString& theme)
{
    voltage_switch->updateTheme();
    current_switch->updateTheme();
    drawLineIcon(theme);
    power_button->updateTheme(theme);
}

void SmuLegendView::drawLineIcon(const QString& theme)
{
    // The colour text comes from the SMU table for this channel number and theme.
    m_lineColour = QColor(QLatin1String(util::Defaults::SMU_LINE_COLOUR.forChannel(m_smuNumber, theme)));
    LegendLineIcon::draw(line_icon, m_lineColour);
}

void SmuLegendView::setSettings(const models::SmuChannelSettings& settings)
{
    changeVoltage(settings.voltage);
    // The stored range counts from 1, while the list has no automatic entry, so range 3 goes to
    // position 2. A range of 0 gives −1, which changeIRange clamps to 0.
    changeIRange(settings.i_range - 1);
    toggleSmu(settings.enabled);
}

void SmuLegendView::toggleSmu(bool checked)
{
    power_button->setChecked(checked);
}

void SmuLegendView::changeVoltage(double voltage)
{
    voltage_spinbox->setValue(voltage);
}

void SmuLegendView::changeIRange(int i_range)
{
    // std::clamp requires its low bound not to exceed its high bound. With no entries, count() − 1
    // is −1, so the empty case must return first.
    if (i_range_box->count() == 0) {
        return;
    }
    // A range the list does not have cannot be shown; the nearest one is the honest choice.
    i_range_box->setCurrentIndex(std::clamp(i_range, 0, i_range_box->count() - 1));
}

void SmuLegendView::setCurrentRanges(bool new_ranges)
{
    // Read before refilling, because refilling replaces the entries and so loses the current
    // position.
    const int index = i_range_box->currentIndex();
    {
        // Refilling passes through "no entry" and the automatic range, neither of which is a
        // choice the user made; the front panel must not hear of them.
        const QSignalBlocker quiet(i_range_box);
        if (new_ranges) {
            i_range_box->setNewVersionRanges();
        } else {
            i_range_box->setOldVersionRanges();
        }
        i_range_box->removeItem(0);
        // Keeps the previous position where the new list has it; a position past its end moves to
        // the last entry.
        i_range_box->setCurrentIndex(std::clamp(index, 0, i_range_box->count() - 1));
    }
}
