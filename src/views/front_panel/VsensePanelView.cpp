/*
 * Builds the front panel of one voltage-sense channel: a power button with the channel's label
 * beneath it, a reading display with its unit, and the sampling-rate list, all placed in one grid
 * with tips and accessible names. setSettings and getSettings convert between these widgets and
 * VsenseSettings; the list position is always the rate code minus one. updateLcd and resetLcd set
 * the display's text, its accessible name and the unit together, so screen readers hear what is
 * shown. toggleVsense moves the button and then emits its clicked signal, so whatever listens for
 * a press reacts.
 */
#include "views/front_panel/VsensePanelView.h"

#include "KelvraWidgets/ExpandingLabel.h"
#include "KelvraWidgets/FixedLabel.h"
#include "KelvraWidgets/OSRComboBox.h"
#include "KelvraWidgets/OutputLCD.h"
#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/WidgetTips.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Shown whenever there is no reading: it is the display's starting text, and resetLcd puts it back
// later.
const QString noReading = QStringLiteral("--.---");
// Readings shorter than this are padded on the right, so "1.2" shows as "1.2000". Longer readings
// are left as they are, because leftJustified does not cut text.
constexpr int filledLength = 6;

}  // namespace

// Built inside the panel, as the SMU panel is, so that nothing is styled twice.
VsensePanelView::VsensePanelView(int number, QWidget* parent)
    : QFrame(parent), vs_number(number), vsense_label(new FixedLabel(tr("Vsense %1").arg(number), this)),
      power_button(new RGIconToggleButton(QStringLiteral("mdi6.power"), {}, RGIconToggleButton::DEFAULT_SCALE, this)),
      voltage_lcd(new OutputLCD(noReading, this)), voltage_unit(new ExpandingLabel(QStringLiteral("V"), this)),
      osr_box(new OSRComboBox(this))
{
    const QString channel = QString::number(number);
    setTips(tr("Turn Vsense %1 on or off.").arg(channel), power_button);
    setTips(tr("Set the sampling rate of Vsense %1.").arg(channel), osr_box);
    power_button->setAccessibleName(power_button->toolTip());
    voltage_lcd->setAccessibleDescription(tr("Vsense %1 voltage").arg(channel));
    // Called before the layout is built, so the display, its accessible name and the unit begin in
    // the no-reading state.
    resetLcd();

    auto* rateLabel = new QLabel(tr("Sampling Rate"), this);
    rateLabel->setBuddy(osr_box);
    osr_box->setAccessibleName(rateLabel->text());
    osr_box->setAccessibleDescription(osr_box->toolTip());

    auto* display = new QGridLayout;
    // Columns 0 to 4 stretch equally. With the display spanning 1 to 3, it stays centred, and the
    // unit sits in column 5, which is at least 50 px wide.
    display->addWidget(voltage_lcd, 0, 1, 1, 3);
    display->addWidget(voltage_unit, 0, 5, Qt::AlignHCenter);
    display->setColumnMinimumWidth(5, 50);
    for (int column = 0; column <= 4; ++column) {
        display->setColumnStretch(column, 1);
    }

    auto* rate = new QGridLayout;
    rate->setSpacing(10);
    rate->addWidget(rateLabel, 0, 0);
    rate->addWidget(osr_box, 0, 1);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(10);
    grid->setContentsMargins(20, 0, 20, 20);
    grid->setColumnMinimumWidth(0, 80);
    grid->setRowStretch(1, 1);
    // The power button fills rows 0 to 2 of the left column, and the channel label sits under it
    // in row 3. Row 1 takes any extra height.
    grid->addWidget(power_button, 0, 0, 3, 1);
    grid->addWidget(vsense_label, 3, 0, 1, 1, Qt::AlignHCenter);
    grid->addLayout(display, 0, 1, 3, 3);
    grid->addLayout(rate, 3, 1, 1, 3, Qt::AlignHCenter);

    setTabOrder(power_button, osr_box);
}

void VsensePanelView::setSettings(const models::VsenseSettings& settings)
{
    // Rate code n selects list position n - 1, so code 1 is the first entry.
    osr_box->setCurrentIndex(settings.osr - 1);
    power_button->setChecked(settings.enabled);
}

models::VsenseSettings VsensePanelView::getSettings() const
{
    // The reverse of setSettings: list position 0 gives rate code 1.
    return {power_button->isChecked(), osr_box->currentIndex() + 1};
}

void VsensePanelView::updateLcd(const QString& voltage, const QString& voltageUnit)
{
    // The accessible name gets the padded text, so it matches the display exactly.
    const QString text = voltage.leftJustified(filledLength, QLatin1Char('0'));
    voltage_lcd->display(text);
    voltage_lcd->setAccessibleName(text);
    voltage_unit->setText(voltageUnit);
}

void VsensePanelView::resetLcd()
{
    voltage_lcd->display(noReading);
    voltage_lcd->setAccessibleName(noReading);
    voltage_unit->setText(QStringLiteral("V"));
}

void VsensePanelView::toggleVsense(bool enabled)
{
    power_button->setChecked(enabled);
    // setChecked does not emit clicked, so it is emitted here. Its argument is the default false,
    // not the new state; listeners read the state from the button.
    emit power_button->clicked();
}
