/*
 * Drives the Front Panel tab from a unit session. On each connection it builds one presenter per
 * channel (two SMU, two voltage-sense) around the session's unit, loads the panel from the
 * properties read, and only then routes the channel presenters' toggle and setting requests into
 * the session's apply(). The session's state decides whether panel and plot are enabled and when
 * running_signal fires, and leaving Measuring blanks every display with NaN readings.
 * attachDataPlot may come before or after a connection; it mirrors panel and legend controls
 * through the file-local helpers. Each sample reaches both updateData here and the plot's
 * receiveData.
 */
#include "presenters/ControlPanelPresenter.h"

#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "models/BoardType.h"
#include "models/KelvraSMU.h"
#include "models/UnitSession.h"
#include "presenters/DataPlotPresenter.h"
#include "presenters/ReadingFormat.h"
#include "presenters/SmuChannelPresenter.h"
#include "presenters/VsensePresenter.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/data_plot/VsenseLegendView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"

#include <QLoggingCategory>

#include <limits>

Q_LOGGING_CATEGORY(lcControlPanelPresenter, "presenters.ControlPanelPresenter")

namespace {

// Each side follows the other; setting a control to the value it already has emits
// nothing, so an exchange ends after one echo. The panel's toggle announces a click even
// when its button already shows the state, so only a switch made in the legend is passed
// to it: the echo of a panel click would switch the channel on a second time, through the
// loop with the output live, and that sets the range's own current limit before the user's.
void mirrorSmu(SmuPanelView* panel, SmuLegendView* legend)
{
    QObject::connect(legend->power_button, &QAbstractButton::toggled, panel, [panel](bool checked) {
        if (panel->power_button->isChecked() != checked) {
            panel->toggleSmu(checked);
        }
    });
    // Voltage and current range go both ways without a guard, because the spin box and combo box
    // end the echo themselves.
    QObject::connect(legend->voltage_spinbox, &QDoubleSpinBox::valueChanged, panel, &SmuPanelView::changeVoltage);
    QObject::connect(legend->i_range_box, &QComboBox::currentIndexChanged, panel, &SmuPanelView::changeIRange);
    QObject::connect(panel->power_button, &QAbstractButton::toggled, legend, &SmuLegendView::toggleSmu);
    QObject::connect(panel->voltage_spinbox, &QDoubleSpinBox::valueChanged, legend, &SmuLegendView::changeVoltage);
    QObject::connect(panel->i_range_box, &QComboBox::currentIndexChanged, legend, &SmuLegendView::changeIRange);
}

// A voltage-sense channel has only its power switch to mirror, guarded the same way as the SMU
// switch.
void mirrorVsense(VsensePanelView* panel, VsenseLegendView* legend)
{
    QObject::connect(legend->power_button, &QAbstractButton::toggled, panel, [panel](bool checked) {
        if (panel->power_button->isChecked() != checked) {
            panel->toggleVsense(checked);
        }
    });
    QObject::connect(panel->power_button, &QAbstractButton::toggled, legend, &VsenseLegendView::toggleVsense);
}

}  // namespace

// The session is wired first and its present state taken at once. With no channel presenters yet,
// followState leaves the panel disabled until a unit connects.
ControlPanelPresenter::ControlPanelPresenter(ControlPanelView* control_view, models::UnitSession& session,
                                             QObject* parent)
    : QObject(parent), view(control_view), m_session(session)
{
    connectSession();
    followState(m_session.state());
}

ControlPanelPresenter::~ControlPanelPresenter() = default;

// A second call returns the existing presenter and ignores the view it is given.
DataPlotPresenter* ControlPanelPresenter::attachDataPlot(PlotTabView* data_plot_view)
{
    if (m_dataPlotPresenter != nullptr) {
        return m_dataPlotPresenter;
    }
    m_dataPlotView = data_plot_view;
    // Parented to this object, so Qt destroys it together with the presenter.
    m_dataPlotPresenter = new DataPlotPresenter(data_plot_view, this);
    mirrorSmu(view->smu_1_view, data_plot_view->smu_1_legend);
    mirrorSmu(view->smu_2_view, data_plot_view->smu_2_legend);
    mirrorVsense(view->vsense_1_view, data_plot_view->vsense_1_legend);
    mirrorVsense(view->vsense_2_view, data_plot_view->vsense_2_legend);
    connect(m_dataPlotPresenter, &DataPlotPresenter::message_signal, this, &ControlPanelPresenter::message_signal);
    // Samples go straight to the plot that keeps them.
    connect(&m_session, &models::UnitSession::data_signal, m_dataPlotPresenter, &DataPlotPresenter::receiveData);
    // Brings the new plot into the session's present state: enabled when a unit is live with
    // channel presenters, otherwise told that no unit is there.
    followState(m_session.state());
    return m_dataPlotPresenter;
}

// Made once, from the constructor; attachDataPlot connects data_signal a second time to the plot,
// so each sample reaches both.
void ControlPanelPresenter::connectSession()
{
    connect(&m_session, &models::UnitSession::state_changed, this, &ControlPanelPresenter::followState);
    connect(&m_session, &models::UnitSession::connected, this, &ControlPanelPresenter::smuConnected);
    connect(&m_session, &models::UnitSession::data_signal, this, &ControlPanelPresenter::updateData);
    connect(&m_session, &models::UnitSession::limit_error, this, &ControlPanelPresenter::limitError);
    connect(&m_session, &models::UnitSession::error, this, [this](const util::ErrorInfo& error) {
        // Logged where it happened; the unit refused one change and goes on measuring.
        emit message_signal(error.message);
    });
}

bool ControlPanelPresenter::running() const
{
    return m_session.state() == models::UnitSession::State::Measuring;
}

// Any state other than Idle or Measuring disables the panel and tells an attached plot the unit is
// gone. Example: Measuring to Idle keeps the panel enabled but emits running_signal(false) and
// blanks the readings.
void ControlPanelPresenter::followState(models::UnitSession::State state)
{
    using State = models::UnitSession::State;
    const bool live = state == State::Idle || state == State::Measuring;
    // Both conditions are needed: a live session and channel presenters, which exist only after
    // the first connection.
    view->setEnabled(live && m_smu1Presenter);
    // Before it is attached, the plot takes the state it finds then.
    if (m_dataPlotPresenter != nullptr && live && m_smu1Presenter) {
        m_dataPlotView->setEnabled(true);
    } else if (m_dataPlotPresenter != nullptr) {
        // Also reached while the session is live but no unit has connected yet, so the plot stays
        // in its disconnected state.
        m_dataPlotPresenter->smuDisconnected();
    }
    const bool measuring = state == State::Measuring;
    // m_running limits running_signal to real transitions; the same state reported again emits
    // nothing.
    if (measuring != m_running) {
        m_running = measuring;
        emit running_signal(m_running);
        // Without channel presenters updateData would return at once, so the blanking is skipped.
        if (!measuring && m_smu1Presenter) {
            // Nothing measures any more: no display may go on showing the last pass.
            const double none = std::numeric_limits<double>::quiet_NaN();
            // Every field is NaN and goes through the same path as a real sample, so each display
            // shows whatever readingText makes of NaN.
            models::AllSmuData empty;
            empty.smu1 = {none, none};
            empty.smu2 = {none, none};
            empty.vs1 = none;
            empty.vs2 = none;
            updateData(empty);
        }
    }
}

// Replacing the channel presenters drops the previous ones along with their connections. The final
// followState enables the panel now that presenters exist.
void ControlPanelPresenter::smuConnected(const models::SmuProperties& properties)
{
    createChannelPresenters();
    // Loading fires the controls' change notifications; nothing may reach the unit yet.
    if (m_dataPlotPresenter != nullptr) {
        m_dataPlotPresenter->smuConnected(properties);
    }
    view->setStartUpProperties(properties);
    routeChannelPresenters();
    followState(m_session.state());
}

void ControlPanelPresenter::createChannelPresenters()
{
    // The session's unit at the moment of connecting; each channel presenter keeps a pointer to
    // one of that unit's channels.
    models::KelvraSMU& unit = *m_session.smu();
    m_smu1Presenter = std::make_unique<SmuChannelPresenter>(view->smu_1_view, &unit.smu1());
    m_smu2Presenter = std::make_unique<SmuChannelPresenter>(view->smu_2_view, &unit.smu2());
    m_vsense1Presenter = std::make_unique<VsensePresenter>(view->vsense_1_view, &unit.vsense1());
    m_vsense2Presenter = std::make_unique<VsensePresenter>(view->vsense_2_view, &unit.vsense2());
}

void ControlPanelPresenter::routeChannelPresenters()
{
    // SMU and voltage-sense presenters emit different signal types, hence two loops. qOverload
    // picks the toggleChannel whose channel type matches.
    for (SmuChannelPresenter* presenter : {m_smu1Presenter.get(), m_smu2Presenter.get()}) {
        connect(
            presenter, &SmuChannelPresenter::smu_toggle, this,
            qOverload<models::SmuChannel*, const models::SmuChannelSettings&>(&ControlPanelPresenter::toggleChannel));
        connect(presenter, &SmuChannelPresenter::setting_signal, this, &ControlPanelPresenter::changeSetting);
    }
    for (VsensePresenter* presenter : {m_vsense1Presenter.get(), m_vsense2Presenter.get()}) {
        connect(
            presenter, &VsensePresenter::toggle, this,
            qOverload<models::VsenseChannel*, const models::VsenseSettings&>(&ControlPanelPresenter::toggleChannel));
        connect(presenter, &VsensePresenter::setting_signal, this, &ControlPanelPresenter::changeSetting);
    }
}

// Only Refused is reported here. A failure is left to the session, which reports it itself.
void ControlPanelPresenter::changeSetting(const models::PendingCall& call)
{
    if (m_session.apply(call) == models::UnitSession::Applied::Refused) {
        emit message_signal(tr("The SMU is busy; the change was not made."));
    }
}

void ControlPanelPresenter::toggleChannel(models::SmuChannel* channel, const models::SmuChannelSettings& settings)
{
    switchChannel(channel, channel->smuNumber(), settings);
}

void ControlPanelPresenter::toggleChannel(models::VsenseChannel* channel, const models::VsenseSettings& settings)
{
    switchChannel(channel, channel->vsNumber(), settings);
}

template <class Channel, class Settings>
void ControlPanelPresenter::switchChannel(Channel* channel, const QString& name, const Settings& settings)
{
    using Applied = models::UnitSession::Applied;
    // The key follows the settings keys' form: a name "smu1" gives "smu1.enabled".
    const QString key = name + QStringLiteral(".enabled");
    // Switching off needs a running loop to carry the call. Without one the channel is off
    // already, so nothing is sent.
    if (!settings.enabled) {
        if (running()) {
            changeSetting({key, [channel] { channel->setEnabled(false); }, true});
        }
        return;
    }
    // Switching on sends the whole settings through initialise, not just the enabled flag. They
    // are captured by value, so the call keeps them after this returns.
    const Applied applied = m_session.apply({key, [channel, settings] { channel->initialise(settings); }, true});
    if (applied == Applied::Refused) {
        emit message_signal(tr("The SMU is busy; the change was not made."));
    }
    // A refusal gets both the message and the reset buttons. A failure only resets the buttons,
    // because the session reports it.
    if (applied == Applied::Refused || applied == Applied::Failed) {
        // The output is not on: the buttons must not say it is.
        showSwitchedOff(channel);
        return;
    }
    // The session starts measuring the output that is now live.
}

void ControlPanelPresenter::toggleFan(bool state)
{
    unitSwitch(QStringLiteral("unit.fan_mode"), &models::KelvraSMU::setFanMode, state);
}

void ControlPanelPresenter::toggleLed(bool state)
{
    unitSwitch(QStringLiteral("unit.dark_mode"), &models::KelvraSMU::setDarkMode, !state);
}

void ControlPanelPresenter::toggleShutter(bool state)
{
    unitSwitch(QStringLiteral("unit.shutter"), &models::KelvraSMU::setShutter, state);
}

// The member-function pointer lets the fan, LED and shutter switches share one path. With no unit
// in the session the click is dropped.
void ControlPanelPresenter::unitSwitch(const QString& key, void (models::KelvraSMU::*setter)(bool), bool value)
{
    models::KelvraSMU* unit = m_session.smu().get();
    if (unit == nullptr) {
        return;
    }
    // Bound to the unit of this click, like the channels' calls: the session drops it with
    // that unit.
    changeSetting({key, [unit, setter, value] { (unit->*setter)(value); }, true});
}

// Compares addresses only, so either channel type can be passed as const void*. A channel that
// belongs to none of the presenters changes nothing.
void ControlPanelPresenter::showSwitchedOff(const void* channel)
{
    // The legend's button follows the panel's.
    if (m_smu1Presenter && channel == m_smu1Presenter->smu_channel) {
        m_smu1Presenter->view->power_button->setChecked(false);
    } else if (m_smu2Presenter && channel == m_smu2Presenter->smu_channel) {
        m_smu2Presenter->view->power_button->setChecked(false);
    } else if (m_vsense1Presenter && channel == m_vsense1Presenter->vs_channel) {
        m_vsense1Presenter->view->power_button->setChecked(false);
    } else if (m_vsense2Presenter && channel == m_vsense2Presenter->vs_channel) {
        m_vsense2Presenter->view->power_button->setChecked(false);
    }
}

// readingText splits each value into the number and unit texts the LCDs take. Second channels are
// shown only on a full board, so a half board's smu2, vs2 values are ignored.
void ControlPanelPresenter::updateData(const models::AllSmuData& data)
{
    if (!m_smu1Presenter) {
        return;
    }
    const ReadingText v1 = readingText(data.smu1.voltage, QLatin1Char('V'));
    const ReadingText i1 = readingText(data.smu1.current, QLatin1Char('A'));
    m_smu1Presenter->updateLcd(v1.number, v1.unit, i1.number, i1.unit);
    const ReadingText vs1 = readingText(data.vs1, QLatin1Char('V'));
    m_vsense1Presenter->updateLcd(vs1.number, vs1.unit);
    if (view->board_type == models::FULL_BOARD) {
        const ReadingText v2 = readingText(data.smu2.voltage, QLatin1Char('V'));
        const ReadingText i2 = readingText(data.smu2.current, QLatin1Char('A'));
        m_smu2Presenter->updateLcd(v2.number, v2.unit, i2.number, i2.unit);
        const ReadingText vs2 = readingText(data.vs2, QLatin1Char('V'));
        m_vsense2Presenter->updateLcd(vs2.number, vs2.unit);
    }
}

void ControlPanelPresenter::limitError(int channel)
{
    // Only channels 1 and 2 have a panel; any other number is ignored.
    SmuPanelView* panel = channel == 1 ? view->smu_1_view : channel == 2 ? view->smu_2_view : nullptr;
    if (panel != nullptr) {
        panel->setCompliance(true);
    }
}

void ControlPanelPresenter::readConfig(QSettings& /*settings*/) {}

void ControlPanelPresenter::writeConfig(QSettings& /*settings*/) const {}

void ControlPanelPresenter::updateTheme(const QString& theme)
{
    view->updateTheme(theme);
}
