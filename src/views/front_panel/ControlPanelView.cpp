/*
 * Lays out the Front Panel tab's four channel panels and drives them as a group. At connection,
 * setStartUpProperties picks the range list from the firmware and loads each panel's settings. It
 * then enables the tab and applies the board type. Disabling resets the displays and power
 * buttons, because the unit is no longer being read.
 */
#include "views/front_panel/ControlPanelView.h"

#include "KelvraWidgets/RGIconToggleButton.h"
#include "util/Version.h"
#include "views/front_panel/ComplianceLabel.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"

#include <QGridLayout>

namespace {

bool usesNewRanges(const QString& firmware)
{
    static const util::Version newRangesFirmware = util::Version::parse(QStringLiteral("2.4.0"));
    // isValid is checked first, so a firmware text that is not a version never reaches parse and
    // simply selects the older list.
    return util::Version::isValid(firmware) && util::Version::parse(firmware) >= newRangesFirmware;
}

}  // namespace

ControlPanelView::ControlPanelView(QWidget* parent)
    : QWidget(parent), smu_1_view(new SmuPanelView(1, this)), smu_2_view(new SmuPanelView(2, this)),
      vsense_1_view(new VsensePanelView(1, this)), vsense_2_view(new VsensePanelView(2, this))
{
    // The panels are built here rather than moved here: with a style sheet installed, every
    // move of a widget gives it and everything in it a new style.
    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->addWidget(smu_1_view, 0, 0, 1, 2);
    grid->addWidget(smu_2_view, 1, 0, 1, 2);
    grid->addWidget(vsense_1_view, 2, 0);
    grid->addWidget(vsense_2_view, 2, 1);
    setEnabled(false);
}

void ControlPanelView::setStartUpProperties(const models::SmuProperties& properties)
{
    const bool newRanges = usesNewRanges(properties.smu_info.firmware);
    // The range lists are set before the settings, so that each stored range index refers to the
    // list the firmware uses.
    smu_1_view->setCurrentRanges(newRanges);
    smu_2_view->setCurrentRanges(newRanges);
    smu_1_view->setSettings(properties.smu1);
    smu_2_view->setSettings(properties.smu2);
    vsense_1_view->setSettings(properties.vs1);
    vsense_2_view->setSettings(properties.vs2);
    setEnabled(true);
    // Applied after enabling, so a half board ends with the SMU 2 and Vsense 2 panels disabled.
    setBoardType(properties.board_type);
}

void ControlPanelView::setBoardType(const QString& type)
{
    board_type = type;
    // Only the exact text "half" counts; an empty or unknown type enables the second panels.
    const bool full = type != QLatin1String("half");
    smu_2_view->setEnabled(full);
    vsense_2_view->setEnabled(full);
}

void ControlPanelView::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    // Enabling changes nothing else; the displays and buttons wait for new readings.
    if (enabled) {
        return;
    }
    for (SmuPanelView* panel : {smu_1_view, smu_2_view}) {
        panel->resetLcd();
        // setChecked does not emit clicked, so switching the buttons off here is display only.
        panel->power_button->setChecked(false);
        panel->compliance_label->clear();
    }
    for (VsensePanelView* panel : {vsense_1_view, vsense_2_view}) {
        panel->resetLcd();
        panel->power_button->setChecked(false);
    }
}

void ControlPanelView::updateTheme(const QString& theme)
{
    smu_1_view->power_button->updateTheme(theme);
    smu_2_view->power_button->updateTheme(theme);
    vsense_1_view->power_button->updateTheme(theme);
    vsense_2_view->power_button->updateTheme(theme);
}
