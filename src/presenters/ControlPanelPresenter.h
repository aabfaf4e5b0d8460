#pragma once

#include "models/PendingCall.h"
#include "models/UnitSession.h"
#include "models/data_models/AllSmuData.h"
#include "models/data_models/SmuChannelSettings.h"
#include "models/data_models/SmuProperties.h"
#include "models/data_models/VsenseSettings.h"
#include "presenters/ConfigurablePresenter.h"

#include <QObject>
#include <QString>

#include <memory>

class ControlPanelView;
class DataPlotPresenter;
class PlotTabView;
class SmuChannelPresenter;
class SmuPanelView;
class VsensePanelView;
class VsensePresenter;

namespace models {
class KelvraSMU;
class SmuChannel;
class VsenseChannel;
}  // namespace models

// The logic behind the Front Panel tab and the centre of live control: it loads the
// panels and the plot legends from a newly connected unit, keeps the legends' channel
// controls in step with the panels, turns the channel presenters' requests into work for
// the unit session (now, or through the running measurement loop) and shows each sample.
// Panels and legends are usable exactly while the session is Idle or Measuring.
//
// Threads: GUI thread only. The session relays the loop's signals by queued connection.
class ControlPanelPresenter : public QObject, public ConfigurablePresenter {
    Q_OBJECT

public:
    // The view and the session must outlive the presenter.
    ControlPanelPresenter(ControlPanelView* control_view, models::UnitSession& session, QObject* parent = nullptr);
    ~ControlPanelPresenter() override;

    // The Data Plot tab, built after the window's first paint: creates its presenter (owned
    // here, its settings and theme the caller's to give) and mirrors the channel controls of
    // panels and legends. Once, before a unit is connected; the view must outlive us.
    DataPlotPresenter* attachDataPlot(PlotTabView* data_plot_view);
    // Null until attachDataPlot().
    DataPlotPresenter* dataPlotPresenter() const { return m_dataPlotPresenter; }

    // A unit or channel operation bound to its argument: now, or through the running loop.
    // A change the session refuses is said so in the status bar; a failure is reported by
    // the session (a lost unit closes it).
    void changeSetting(const models::PendingCall& call);
    // On: the channel's settings at once and the loop started, or through the running
    // loop; a switch-on that is refused or fails puts the power buttons back. Off: through
    // the loop; with no loop the channel is off already.
    void toggleChannel(models::SmuChannel* channel, const models::SmuChannelSettings& settings);
    void toggleChannel(models::VsenseChannel* channel, const models::VsenseSettings& settings);
    // The tool bar's unit-wide switches, as changes of the session's unit.
    void toggleFan(bool state);
    // LEDs lit means the unit's dark mode is off.
    void toggleLed(bool state);
    void toggleShutter(bool state);
    // The front panel keeps no settings: its values come from the unit. The theme recolours
    // the panels.
    void readConfig(QSettings& settings) override;
    void writeConfig(QSettings& settings) const override;
    void updateTheme(const QString& theme) override;

    // Whether the measurement loop runs (the session is Measuring).
    bool running() const;

    ControlPanelView* const view;

signals:
    void running_signal(bool running);
    void message_signal(const QString& message);

private:
    void connectSession();
    void smuConnected(const models::SmuProperties& properties);
    void followState(models::UnitSession::State state);
    void createChannelPresenters();
    void routeChannelPresenters();
    void updateData(const models::AllSmuData& data);
    void limitError(int channel);
    // Shows the channel's power buttons (panel and legend) off again.
    void showSwitchedOff(const void* channel);
    void unitSwitch(const QString& key, void (models::KelvraSMU::*setter)(bool), bool value);
    template <class Channel, class Settings>
    void switchChannel(Channel* channel, const QString& name, const Settings& settings);

    models::UnitSession& m_session;
    PlotTabView* m_dataPlotView = nullptr;
    DataPlotPresenter* m_dataPlotPresenter = nullptr;
    bool m_running = false;
    // Replaced at every connection together with all their connections.
    std::unique_ptr<SmuChannelPresenter> m_smu1Presenter;
    std::unique_ptr<SmuChannelPresenter> m_smu2Presenter;
    std::unique_ptr<VsensePresenter> m_vsense1Presenter;
    std::unique_ptr<VsensePresenter> m_vsense2Presenter;
};
