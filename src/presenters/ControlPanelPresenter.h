#pragma once

#include "models/PendingCall.h"
#include "models/data_models/AllSmuData.h"
#include "models/data_models/SmuChannelSettings.h"
#include "models/data_models/SmuProperties.h"
#include "models/data_models/VsenseSettings.h"
#include "util/ErrorInfo.h"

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
class UnitSession;
class VsenseChannel;
}  // namespace models

// The logic behind the Front Panel tab and the centre of live control: it loads the
// panels and the plot legends from a newly connected unit, keeps the legends' channel
// controls in step with the panels, turns the channel presenters' requests into work for
// the unit session (now, or through the running measurement loop), shows each sample and
// passes it on, and carries out disconnection and reset for the main window.
//
// Threads: GUI thread only. The session relays the loop's signals by queued connection.
class ControlPanelPresenter : public QObject {
    Q_OBJECT

public:
    // The views and the session must outlive the presenter. Creates the data plot
    // presenter and mirrors the channel controls of panels and legends.
    ControlPanelPresenter(ControlPanelView* control_view, PlotTabView* data_plot_view, models::UnitSession& session,
                          QObject* parent = nullptr);
    ~ControlPanelPresenter() override;

    void connectToSmu(const std::shared_ptr<models::KelvraSMU>& smu, const models::SmuProperties& properties);
    void startDisconnect();
    // After an IV measurement: the tab is usable again; every channel is off.
    void reconnectToSmu();
    void startReset();
    // A unit or channel operation bound to its argument: now, or through the running loop.
    // A change that cannot reach the unit is handled as a lost unit, never dropped.
    void changeSetting(const models::PendingCall& call);
    // On: the channel's settings at once and the loop started, or through the running
    // loop. Off: through the loop; with no loop the channel is off already.
    void toggleChannel(models::SmuChannel* channel, const models::SmuChannelSettings& settings);
    void toggleChannel(models::VsenseChannel* channel, const models::VsenseSettings& settings);
    void updateTheme(const QString& theme);

    bool running() const { return m_running; }

    ControlPanelView* const view;
    PlotTabView* const data_plot_view;
    DataPlotPresenter* const data_plot_presenter;

signals:
    void running_signal(bool running);
    void data_signal(const models::AllSmuData& data);
    void message_signal(const QString& message);
    void comm_error_signal();
    void reset_signal(const QString& address);
    void reset_error_signal();

private:
    void connectSession();
    void mirrorControls();
    void createChannelPresenters();
    void routeChannelPresenters();
    void startMeasurement();
    void setRunning(bool running);
    void updateData(const models::AllSmuData& data);
    void limitError(int channel);
    void disconnectedFromSmu();
    void communicationError(const util::ErrorInfo& error);
    void resetError(const util::ErrorInfo& error);
    // Runs a channel's initialisation at once; false after a lost unit has been handled.
    bool initialiseNow(const std::function<void()>& initialise);
    template <class Channel, class Settings>
    void switchChannel(Channel* channel, const QString& name, const Settings& settings);

    models::UnitSession& m_session;
    std::shared_ptr<models::KelvraSMU> m_smu;
    bool m_running = false;
    // Replaced at every connection together with all their connections.
    std::unique_ptr<SmuChannelPresenter> m_smu1Presenter;
    std::unique_ptr<SmuChannelPresenter> m_smu2Presenter;
    std::unique_ptr<VsensePresenter> m_vsense1Presenter;
    std::unique_ptr<VsensePresenter> m_vsense2Presenter;
};
