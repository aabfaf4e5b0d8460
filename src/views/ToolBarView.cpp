/*
 * Builds the connection toolbar, all icon-only: search and the address list, then connect and
 * reset, then the fan, LED and shutter toggles. Each toggle's toggled signal goes to its
 * *Triggered slot, which redraws that action's icon for the new state, changes its texts and
 * refreshes the status tip if the pointer is over the button. smuConnected enables the unit's
 * controls only while connected and the search controls only while not. updateTheme takes a new
 * palette colour and redraws every icon through drawIcons, which reads each action's current check
 * state.
 */
#include "views/ToolBarView.h"

#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/ToolBarWidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>

namespace {

QColor paletteIconColour()
{
    return QApplication::palette().color(QPalette::ButtonText);
}

}  // namespace

ToolBarView::ToolBarView(QWidget* parent)
    : QToolBar(parent), search_action(new QAction(this)), address_box(new QComboBox(this)),
      connect_action(new QAction(this)), reset_action(new QAction(this)), fan_action(new QAction(this)),
      led_action(new QAction(this)), shutter_action(new QAction(this)), icon_colour(paletteIconColour()),
      m_drawColour(icons::defaultColour())
{
    setObjectName(QStringLiteral("tool_bar_view"));
    // Blocks the toolbar's context menu, so right-clicking it opens no menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    search_action->setText(tr("&Search for Source Measure Units"));
    search_action->setStatusTip(tr("Search for connected Source Measure Units over USB and Ethernet."));
    address_box->setEditable(false);
    connect_action->setCheckable(true);
    connect_action->setText(tr("&Connect to the Source Measure Unit"));
    connect_action->setStatusTip(tr("Connect to the Source Measure Unit."));
    reset_action->setText(tr("&Reset the Source Measure Unit"));
    reset_action->setStatusTip(tr("Reset the connected Source Measure Unit."));
    fan_action->setCheckable(true);
    led_action->setCheckable(true);
    shutter_action->setCheckable(true);
    shutter_action->setText(tr("Toggle &shutter"));
    shutter_action->setStatusTip(tr("Turn the shutter output on."));

    addAction(search_action);
    // The address list sits between search and the first separator and is enabled and disabled
    // together with search.
    addToolBarWidget(this, address_box);
    addSeparator();
    addAction(connect_action);
    addAction(reset_action);
    addSeparator();
    addAction(fan_action);
    addAction(led_action);
    addAction(shutter_action);
    addSeparator();

    // The first drawing uses the provider's default colour from the initializer list.
    drawIcons();
    // The connect and shutter buttons keep their construction texts until they first change.
    fanTriggered(false);
    // The fan and LED actions get their texts only from these calls, made before the connections
    // below, for the unchecked state.
    ledTriggered(false);
    // toggled fires on clicks and on setChecked from code alike, so the icons and tips follow the
    // state however it changes.
    connect(connect_action, &QAction::toggled, this, &ToolBarView::connectTriggered);
    connect(fan_action, &QAction::toggled, this, &ToolBarView::fanTriggered);
    connect(led_action, &QAction::toggled, this, &ToolBarView::ledTriggered);
    connect(shutter_action, &QAction::toggled, this, &ToolBarView::shutterTriggered);
    // Starts disconnected: the unit's controls are disabled and the search controls enabled.
    // connect_action is never disabled here.
    smuConnected(false);
}

QIcon ToolBarView::glyph(const QString& name) const
{
    return icons::icon(name, m_drawColour);
}

QIcon ToolBarView::connectIcon(bool checked) const
{
    return glyph(checked ? QStringLiteral("mdi6.power-plug-off") : QStringLiteral("mdi6.power-plug"));
}

QIcon ToolBarView::fanIcon(bool checked) const
{
    return glyph(checked ? QStringLiteral("mdi6.fan") : QStringLiteral("mdi6.fan-off"));
}

QIcon ToolBarView::ledIcon(bool checked) const
{
    return glyph(checked ? QStringLiteral("mdi6.led-on") : QStringLiteral("mdi5.led-off"));
}

QIcon ToolBarView::shutterIcon(bool checked) const
{
    const QStringList glyphs =
        checked ? QStringList{QStringLiteral("mdi6.circle-outline"), QStringLiteral("mdi6.octagram-outline")}
                : QStringList{QStringLiteral("mdi5.camera-iris"), QStringLiteral("mdi6.circle-outline")};
    // Each state passes two glyph names to icons::stacked in the current draw colour.
    return icons::stacked(glyphs, m_drawColour);
}

void ToolBarView::drawIcons()
{
    search_action->setIcon(glyph(QStringLiteral("mdi6.refresh")));
    reset_action->setIcon(glyph(QStringLiteral("mdi6.restart")));
    // Stateful icons follow each action's current check state, so after a theme change a toggle
    // that is on keeps its on icon.
    connect_action->setIcon(connectIcon(connect_action->isChecked()));
    fan_action->setIcon(fanIcon(fan_action->isChecked()));
    led_action->setIcon(ledIcon(led_action->isChecked()));
    shutter_action->setIcon(shutterIcon(shutter_action->isChecked()));
}

void ToolBarView::smuConnected(bool connected)
{
    // Reset, fan, LED and shutter act on a connected unit; search and the address list are usable
    // only while disconnected.
    reset_action->setEnabled(connected);
    fan_action->setEnabled(connected);
    led_action->setEnabled(connected);
    shutter_action->setEnabled(connected);
    search_action->setEnabled(!connected);
    address_box->setEnabled(!connected);
}

void ToolBarView::updateTheme()
{
    // Takes no theme name, unlike the menu bar's version: only the colour changes, never which
    // glyphs are used.
    icon_colour = paletteIconColour();
    m_drawColour = icon_colour;
    drawIcons();
}

void ToolBarView::connectTriggered(bool checked)
{
    const QString text =
        checked ? tr("Disconnect from the Source Measure Unit.") : tr("Connect to the Source Measure Unit.");
    // Checked gives the disconnect icon and text, unchecked the connect ones.
    connect_action->setIcon(connectIcon(checked));
    connect_action->setText(text);
    connect_action->setStatusTip(text);
    refreshStatusTip(connect_action);
}

void ToolBarView::fanTriggered(bool checked)
{
    fan_action->setIcon(fanIcon(checked));
    // The fan's text is the same in both states; only its status tip changes.
    fan_action->setText(tr("Toggle &fan status"));
    fan_action->setStatusTip(checked ? tr("Turn the fan off.") : tr("Turn the fan to automatic."));
    refreshStatusTip(fan_action);
}

void ToolBarView::ledTriggered(bool checked)
{
    led_action->setIcon(ledIcon(checked));
    led_action->setText(tr("Toggle SMU indicator &LEDs."));
    led_action->setStatusTip(checked ? tr("Turn the SMU indicator LEDs off.") : tr("Turn the SMU indicator LEDs on."));
    refreshStatusTip(led_action);
}

void ToolBarView::shutterTriggered(bool checked)
{
    const QString text = checked ? tr("Turn shutter output off.") : tr("Turn shutter output on.");
    shutter_action->setIcon(shutterIcon(checked));
    shutter_action->setText(text);
    shutter_action->setStatusTip(text);
    refreshStatusTip(shutter_action);
}

void ToolBarView::refreshStatusTip(QAction* action)
{
    // The status bar shows a tip when the pointer enters the button; after a click the
    // pointer is still there, and the old tip would stay until it leaves.
    QWidget* button = widgetForAction(action);
    // widgetForAction gives null when the action has no button on this toolbar. No tip is pushed
    // when the pointer is elsewhere, so a state change made from code does not replace the status
    // bar's message.
    if (button != nullptr && button->underMouse()) {
        // Sends the new status tip from the button, so the status bar replaces the stale one
        // straight away.
        action->showStatusText(button);
    }
}
