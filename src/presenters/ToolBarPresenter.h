#pragma once

#include "models/data_models/SmuUnitSettings.h"

#include <QObject>
#include <QString>

class ToolBarView;

namespace finder {
class KelvraDeviceFinder;
}

// The logic of the tool bar: it searches for units, fills the address list and turns the
// user's clicks into signals for the main window. It never talks to the unit itself.
// GUI thread only.
class ToolBarPresenter : public QObject {
    Q_OBJECT

public:
    // The view and the finder must outlive the presenter.
    ToolBarPresenter(ToolBarView* view, const finder::KelvraDeviceFinder& finder, QObject* parent = nullptr);

    // Searches (blocking) and refills the address list; connect is usable when it found any.
    void findDevices();
    // Shows the unit's switches without sending anything, then the connected state.
    void setStartUpProperties(const models::SmuUnitSettings& unit_settings);
    // The unit could not be opened: back to the not-connected state, then a fresh search.
    void failedToConnect();
    void disconnectFromSmu();
    void setEnabled(bool enabled);
    void updateTheme();

    // "R4417-7 (COM3)" for board number 7 at COM3, and back.
    static QString entryText(int board_number, const QString& address);
    static QString addressOf(const QString& entry);

signals:
    void connect_signal(const QString& address);
    void disconnect_signal();
    void reset_signal();
    // The checked state after a user's click; program changes send nothing.
    void fan_signal(bool state);
    void led_signal(bool state);
    void shutter_signal(bool state);

private:
    void connectClicked(bool checked);
    void resetClicked();

    ToolBarView* m_view;
    const finder::KelvraDeviceFinder& m_finder;
};
