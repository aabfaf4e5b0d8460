#pragma once

#include <QColor>
#include <QIcon>
#include <QToolBar>

class QAction;
class QComboBox;

// The bar that finds units, connects to one, resets it and switches its fan, indicator
// LEDs and shutter. It shows what it is told; ToolBarPresenter holds the logic.
// GUI thread only.
class ToolBarView : public QToolBar {
    Q_OBJECT

public:
    explicit ToolBarView(QWidget* parent = nullptr);

    // Reset, fan, LED and shutter usable exactly when connected; search and the address
    // list exactly when not. The connect button is left alone.
    void smuConnected(bool connected);
    // Re-reads icon_colour from the application palette and redraws every icon in it.
    void updateTheme();

    // Icon, text and status tip of the checkable buttons by their new state; run for user
    // clicks and program changes alike.
    void connectTriggered(bool checked);
    void fanTriggered(bool checked);
    void ledTriggered(bool checked);
    void shutterTriggered(bool checked);

    QAction* const search_action;
    QComboBox* const address_box;
    QAction* const connect_action;
    QAction* const reset_action;
    QAction* const fan_action;
    QAction* const led_action;
    QAction* const shutter_action;
    QColor icon_colour;

private:
    QIcon glyph(const QString& name) const;
    QIcon connectIcon(bool checked) const;
    QIcon fanIcon(bool checked) const;
    QIcon ledIcon(bool checked) const;
    QIcon shutterIcon(bool checked) const;
    void drawIcons();
    // Shows an action's new status tip at once when the pointer is on its button.
    void refreshStatusTip(QAction* action);

    // Until the first theme change icons are drawn in the provider's default colour.
    QColor m_drawColour;
};
