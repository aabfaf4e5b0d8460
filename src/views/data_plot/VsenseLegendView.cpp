/*
 * Builds the legend panel of one voltage-sense channel: a power button, a line-colour icon and one
 * switch that shows or hides its curve. setEnabled affects only the power button, while switchOn
 * affects the curve switch and unchecks it when disabling it. The line colour is stored as well as
 * drawn, so lineColour() reports what the icon shows. Startup settings carry only whether the
 * channel is on.
 */
#include "views/data_plot/VsenseLegendView.h"

#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/ToggleSwitch.h"
#include "KelvraWidgets/WidgetTips.h"
#include "util/Defaults.h"
#include "views/data_plot/LegendLineIcon.h"

#include <QGridLayout>
#include <QLabel>

VsenseLegendView::VsenseLegendView(int vsense_number, QWidget* parent)
    : QGroupBox(parent), power_button(new RGIconToggleButton(QStringLiteral("mdi6.power"), {}, 0.9, this)),
      line_icon(new QLabel(this)), voltage_switch(new ToggleSwitch(this)),
      voltage_label(new QLabel(tr("Vsense %1").arg(vsense_number), this)), m_vsenseNumber(vsense_number)
{
    setAccessibleName(tr("Vsense %1 Legend").arg(vsense_number));

    const QString powerTip = tr("Toggle Vsense %1 on or off").arg(vsense_number);
    setTips(powerTip, power_button);
    power_button->setAccessibleName(powerTip);
    power_button->setCheckable(true);
    power_button->setChecked(false);

    line_icon->setFixedSize(LegendLineIcon::SIZE, LegendLineIcon::SIZE);
    line_icon->setAlignment(Qt::AlignCenter);
    line_icon->setAccessibleName(tr("Vsense %1 line colour").arg(vsense_number));

    voltage_switch->setCheckable(true);
    // Starts checked, so the curve shows until the user or switchOn(false) hides it.
    voltage_switch->setChecked(true);
    voltage_switch->setAccessibleName(voltage_label->text());
    voltage_label->setBuddy(voltage_switch);
    setTips(tr("Toggle whether to show Vsense %1 voltage in the plot.").arg(vsense_number), voltage_switch,
            voltage_label);

    auto* layout = new QGridLayout(this);
    layout->addWidget(power_button, 0, 0);
    layout->addWidget(line_icon, 0, 1, Qt::AlignCenter);
    layout->addWidget(voltage_switch, 0, 2);
    layout->addWidget(voltage_label, 0, 3);
    layout->setColumnStretch(3, 1);

    drawLineIcon(QStringLiteral("dark"));
    // Starts disabled until startup properties arrive; only the power button is affected.
    setEnabled(false);
}

void VsenseLegendView::setEnabled(bool enabled)
{
    power_button->setEnabled(enabled);
}

void VsenseLegendView::switchOn(bool enabled)
{
    voltage_switch->setEnabled(enabled);
    if (!enabled) {
        // Only disabling changes the checked state; re-enabling leaves the switch off until the
        // user turns it on.
        voltage_switch->setChecked(false);
    }
}

void VsenseLegendView::updateTheme(const QString& theme)
{
    voltage_switch->updateTheme();
    drawLineIcon(theme);
    power_button->updateTheme(theme);
}

void VsenseLegendView::drawLineIcon(const QString& theme)
{
    // The colour text comes from the Vsense table for this channel number and theme.
    m_lineColour = QColor(QLatin1String(util::Defaults::VSENSE_LINE_COLOUR.forChannel(m_vsenseNumber, theme)));
    LegendLineIcon::draw(line_icon, m_lineColour);
}

void VsenseLegendView::setSettings(const models::VsenseSettings& settings)
{
    toggleVsense(settings.enabled);
}

void VsenseLegendView::toggleVsense(bool enabled)
{
    // setChecked moves the button to match the unit.
    power_button->setChecked(enabled);
}
