#pragma once

#include "models/UnitSession.h"
#include "models/data_models/SmuUnitSettings.h"
#include "presenters/ConfigurablePresenter.h"

#include <QObject>
#include <QString>

class ToolBarView;

namespace models {
class UnitClaims;
}

namespace finder {
class KelvraDeviceFinder;
class UnitMap;
class UnitSearch;
}  // namespace finder

// The logic of the tool bar: it searches for units, fills the address list and turns the
// user's clicks into signals for the main window. It never talks to the unit itself.
// Given the program's unit claims, it shows a unit another window uses as in use: listed,
// but not selectable, with a tip saying so. GUI thread only; the search itself runs on a
// worker, and the bar stays usable meanwhile.
class ToolBarPresenter : public QObject, public ConfigurablePresenter {
    Q_OBJECT

public:
    // The view and the finder must outlive the presenter.
    ToolBarPresenter(ToolBarView* view, const finder::KelvraDeviceFinder& finder, QObject* parent = nullptr);
    // As above, for one of several windows: `claims` (which must outlive the presenter) says
    // which units are in use, and `owner` is this bar's window, whose own unit is not.
    ToolBarPresenter(ToolBarView* view, const finder::KelvraDeviceFinder& finder, const models::UnitClaims& claims,
                     const QObject* owner, QObject* parent = nullptr);

    // Starts a search: the address list is emptied and says it is searching, and connect is
    // off until the search ends; then the list is refilled, its first entry selected, and
    // connect is usable when it found any. Ignored while a search is under way.
    void findDevices();
    bool searching() const;
    // Shows the unit's switches without sending anything, then the connected state.
    void setStartUpProperties(const models::SmuUnitSettings& unit_settings);
    // The unit could not be opened: back to the not-connected state, then a fresh search.
    void failedToConnect();
    void disconnectFromSmu();
    void setEnabled(bool enabled);
    // Usable while the session has a unit to itself or none; Closed shows the bar
    // disconnected without signalling.
    void followSession(models::UnitSession::State state);
    // The bar stores nothing of its own: the unit's switches are read from the unit.
    void readConfig(QSettings& /*settings*/) override {}
    void writeConfig(QSettings& /*settings*/) const override {}
    void updateTheme(const QString& theme) override;

    // "R4417-7 (COM3)" for board number 7 at COM3, and back.
    static QString entryText(int board_number, const QString& address);
    // The entry's tip: "Serial number R4417-7, at COM3".
    static QString entryTip(const QString& serialNumber, const QString& address);
    // The unit list's tip names the unit the session connected to.
    void showConnectedUnit(const QString& serialNumber, const QString& address);
    static QString addressOf(const QString& entry);
    // What the empty address list shows while a search runs.
    static QString searchingText();
    // The tip of an entry whose unit another window uses.
    static QString inUseText();
    // Whether the entry's unit is used by another window (never without claims).
    bool inUse(const QString& entry) const;
    // The listed unit's name at the address ("R4417-7"); empty when none is listed there.
    QString listedName(const QString& address) const;

signals:
    // A search has ended and the address list shows its result.
    void search_finished();
    void connect_signal(const QString& address);
    void disconnect_signal();
    void reset_signal();
    // The checked state after a user's click; program changes send nothing.
    void fan_signal(bool state);
    void led_signal(bool state);
    void shutter_signal(bool state);

private:
    void connectTriggered(bool checked);
    void resetClicked();
    void showUnits(const finder::UnitMap& units);
    // Marks the entries whose units other windows use, moves the choice off such an entry
    // while not connected, and offers Connect only for a free one.
    void showClaims();

    ToolBarView* m_view;
    finder::UnitSearch* m_search;
    // Both null for a window that is alone.
    const models::UnitClaims* m_claims = nullptr;
    const QObject* m_owner = nullptr;
};
