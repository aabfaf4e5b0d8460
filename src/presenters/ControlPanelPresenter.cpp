#include "presenters/ControlPanelPresenter.h"

#include "KelvraWidgets/RGIconToggleButton.h"
#include "KelvraWidgets/RangeComboBox.h"
#include "KelvraWidgets/VoltSpinBox.h"
#include "models/KelvraSMU.h"
#include "models/UnitSession.h"
#include "presenters/DataPlotPresenter.h"
#include "presenters/ReadingFormat.h"
#include "presenters/SmuChannelPresenter.h"
#include "presenters/VsensePresenter.h"
#include "util/Failures.h"
#include "util/LogTraceback.h"
#include "views/data_plot/PlotTabView.h"
#include "views/data_plot/SmuLegendView.h"
#include "views/data_plot/VsenseLegendView.h"
#include "views/front_panel/ControlPanelView.h"
#include "views/front_panel/SmuPanelView.h"
#include "views/front_panel/VsensePanelView.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcControlPanelPresenter, "presenters.ControlPanelPresenter")

namespace {

const QString fullBoard = QStringLiteral("full");

void logError(const util::ErrorInfo& error)
{
    const QString text = error.trace.isEmpty() ? error.title + QStringLiteral(": ") + error.message
                                               : error.trace.join(QLatin1Char('\n'));
    qCCritical(lcControlPanelPresenter).noquote() << text;
}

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
    QObject::connect(legend->voltage_spinbox, &QDoubleSpinBox::valueChanged, panel, &SmuPanelView::changeVoltage);
    QObject::connect(legend->i_range_box, &QComboBox::currentIndexChanged, panel, &SmuPanelView::changeIRange);
    QObject::connect(panel->power_button, &QAbstractButton::toggled, legend, &SmuLegendView::toggleSmu);
    QObject::connect(panel->voltage_spinbox, &QDoubleSpinBox::valueChanged, legend, &SmuLegendView::changeVoltage);
    QObject::connect(panel->i_range_box, &QComboBox::currentIndexChanged, legend, &SmuLegendView::changeIRange);
}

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

ControlPanelPresenter::ControlPanelPresenter(ControlPanelView* control_view, PlotTabView* plot_view,
                                             models::UnitSession& session, QObject* parent)
    : QObject(parent), view(control_view), data_plot_view(plot_view),
      data_plot_presenter(new DataPlotPresenter(plot_view, this)), m_session(session)
{
    mirrorControls();
    connectSession();
    setRunning(false);
}

ControlPanelPresenter::~ControlPanelPresenter() = default;

void ControlPanelPresenter::mirrorControls()
{
    mirrorSmu(view->smu_1_view, data_plot_view->smu_1_legend);
    mirrorSmu(view->smu_2_view, data_plot_view->smu_2_legend);
    mirrorVsense(view->vsense_1_view, data_plot_view->vsense_1_legend);
    mirrorVsense(view->vsense_2_view, data_plot_view->vsense_2_legend);
}

void ControlPanelPresenter::connectSession()
{
    connect(&m_session, &models::UnitSession::data_signal, this, &ControlPanelPresenter::updateData);
    connect(&m_session, &models::UnitSession::com_error, this, &ControlPanelPresenter::communicationError);
    connect(&m_session, &models::UnitSession::limit_error, this, &ControlPanelPresenter::limitError);
    connect(&m_session, &models::UnitSession::loop_finished, this, [this] { setRunning(false); });
    connect(&m_session, &models::UnitSession::disconnected, this, &ControlPanelPresenter::disconnectedFromSmu);
    connect(&m_session, &models::UnitSession::reset, this, &ControlPanelPresenter::reset_signal);
    connect(&m_session, &models::UnitSession::reset_error, this, &ControlPanelPresenter::resetError);
    connect(&m_session, &models::UnitSession::error, this, [this](const util::ErrorInfo& error) {
        // The loop has logged it; the unit refused one change and goes on measuring.
        emit message_signal(error.message);
    });
    connect(data_plot_presenter, &DataPlotPresenter::message_signal, this, &ControlPanelPresenter::message_signal);
}

void ControlPanelPresenter::connectToSmu(const std::shared_ptr<models::KelvraSMU>& smu,
                                         const models::SmuProperties& properties)
{
    m_smu = smu;
    createChannelPresenters();
    // Loading fires the controls' change notifications; nothing may reach the unit yet.
    data_plot_presenter->smuConnected(properties);
    view->setStartUpProperties(properties);
    routeChannelPresenters();
    if (m_smu->smu1().enabled() || m_smu->smu2().enabled() || m_smu->vsense1().enabled() ||
        m_smu->vsense2().enabled()) {
        startMeasurement();
    }
}

void ControlPanelPresenter::createChannelPresenters()
{
    m_smu1Presenter = std::make_unique<SmuChannelPresenter>(view->smu_1_view, &m_smu->smu1());
    m_smu2Presenter = std::make_unique<SmuChannelPresenter>(view->smu_2_view, &m_smu->smu2());
    m_vsense1Presenter = std::make_unique<VsensePresenter>(view->vsense_1_view, &m_smu->vsense1());
    m_vsense2Presenter = std::make_unique<VsensePresenter>(view->vsense_2_view, &m_smu->vsense2());
}

void ControlPanelPresenter::routeChannelPresenters()
{
    for (SmuChannelPresenter* presenter : {m_smu1Presenter.get(), m_smu2Presenter.get()}) {
        connect(
            presenter, &SmuChannelPresenter::smu_toggle, this,
            qOverload<models::SmuChannel*, const models::SmuChannelSettings&>(&ControlPanelPresenter::toggleChannel));
        connect(presenter, &SmuChannelPresenter::voltage, this, &ControlPanelPresenter::changeSetting);
        connect(presenter, &SmuChannelPresenter::i_range, this, &ControlPanelPresenter::changeSetting);
        connect(presenter, &SmuChannelPresenter::osr, this, &ControlPanelPresenter::changeSetting);
        connect(presenter, &SmuChannelPresenter::v_limit, this, &ControlPanelPresenter::changeSetting);
        connect(presenter, &SmuChannelPresenter::i_limit, this, &ControlPanelPresenter::changeSetting);
    }
    for (VsensePresenter* presenter : {m_vsense1Presenter.get(), m_vsense2Presenter.get()}) {
        connect(
            presenter, &VsensePresenter::toggle, this,
            qOverload<models::VsenseChannel*, const models::VsenseSettings&>(&ControlPanelPresenter::toggleChannel));
        connect(presenter, &VsensePresenter::osr, this, &ControlPanelPresenter::changeSetting);
    }
}

void ControlPanelPresenter::startMeasurement()
{
    if (!m_session.startLoop()) {
        qCWarning(lcControlPanelPresenter) << "The measurement loop could not start: the unit is in use";
        return;
    }
    setRunning(true);
}

void ControlPanelPresenter::setRunning(bool running)
{
    m_running = running;
    emit running_signal(m_running);
}

void ControlPanelPresenter::changeSetting(const models::PendingCall& call)
{
    try {
        if (m_session.apply(call) == models::UnitSession::Applied::Refused) {
            emit message_signal(tr("The SMU is busy; the change was not made."));
        }
    } catch (const util::CommunicationError& failure) {
        // A change the unit never received must not look as if it took effect.
        communicationError(util::ErrorInfo::fromFailure(failure));
    } catch (const std::exception& failure) {
        util::logTraceback(lcControlPanelPresenter(), failure);
        emit message_signal(QString::fromUtf8(failure.what()));
    }
}

bool ControlPanelPresenter::initialiseNow(const std::function<void()>& initialise)
{
    try {
        const auto applied = m_session.apply({QString(), initialise, true});
        if (applied == models::UnitSession::Applied::Refused) {
            emit message_signal(tr("The SMU is busy; the change was not made."));
            return false;
        }
        return true;
    } catch (const util::CommunicationError& failure) {
        communicationError(util::ErrorInfo::fromFailure(failure));
    } catch (const std::exception& failure) {
        util::logTraceback(lcControlPanelPresenter(), failure);
        emit message_signal(QString::fromUtf8(failure.what()));
    }
    return false;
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
    const QString key = name + QStringLiteral(".enabled");
    if (settings.enabled) {
        const auto initialise = [channel, settings] { channel->initialise(settings); };
        if (m_running) {
            changeSetting({key, initialise, true});
        } else if (initialiseNow(initialise)) {
            startMeasurement();
        }
    } else if (m_running) {
        changeSetting({key, [channel] { channel->setEnabled(false); }, true});
    }
}

void ControlPanelPresenter::updateData(const models::AllSmuData& data)
{
    if (m_smu1Presenter) {
        const ReadingText v1 = readingText(data.smu1.voltage, QLatin1Char('V'));
        const ReadingText i1 = readingText(data.smu1.current, QLatin1Char('A'));
        m_smu1Presenter->updateLcd(v1.number, v1.unit, i1.number, i1.unit);
        const ReadingText vs1 = readingText(data.vs1, QLatin1Char('V'));
        m_vsense1Presenter->updateLcd(vs1.number, vs1.unit);
        if (view->board_type == fullBoard) {
            const ReadingText v2 = readingText(data.smu2.voltage, QLatin1Char('V'));
            const ReadingText i2 = readingText(data.smu2.current, QLatin1Char('A'));
            m_smu2Presenter->updateLcd(v2.number, v2.unit, i2.number, i2.unit);
            const ReadingText vs2 = readingText(data.vs2, QLatin1Char('V'));
            m_vsense2Presenter->updateLcd(vs2.number, vs2.unit);
        }
    }
    data_plot_presenter->receiveData(data);
    emit data_signal(data);
}

void ControlPanelPresenter::limitError(int channel)
{
    SmuPanelView* panel = channel == 1 ? view->smu_1_view : channel == 2 ? view->smu_2_view : nullptr;
    if (panel != nullptr) {
        panel->setCompliance(true);
    }
}

void ControlPanelPresenter::startDisconnect()
{
    if (m_running && m_session.requestDisconnect()) {
        return;  // the loop switches every channel off first, then reports `disconnected`
    }
    disconnectedFromSmu();
}

void ControlPanelPresenter::disconnectedFromSmu()
{
    data_plot_presenter->smuDisconnected();
    view->setEnabled(false);
}

void ControlPanelPresenter::reconnectToSmu()
{
    view->setEnabled(true);
    data_plot_view->setEnabled(true);
}

void ControlPanelPresenter::startReset()
{
    view->setEnabled(false);
    if (!m_session.requestReset()) {
        resetError(util::ErrorInfo{QStringLiteral("Reset"), tr("The SMU is not connected or is busy."), {}});
    }
}

void ControlPanelPresenter::communicationError(const util::ErrorInfo& error)
{
    logError(error);
    setRunning(false);
    emit comm_error_signal();
}

void ControlPanelPresenter::resetError(const util::ErrorInfo& error)
{
    logError(error);
    if (m_running) {
        setRunning(false);
    }
    emit reset_error_signal();
}

void ControlPanelPresenter::updateTheme(const QString& theme)
{
    view->updateTheme(theme);
    data_plot_view->updateTheme(theme);
}
