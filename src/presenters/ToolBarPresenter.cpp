/*
 * Drives the tool bar. A UnitSearch fills the address combo box with "name (address)" entries, and
 * Connect, reset and the switch actions are forwarded as signals. With claims, showClaims disables
 * entries held by another window, moves the choice to a free entry and gates Connect. showClaims
 * reruns on claim changes, selection changes, search results and a closed session. followSession
 * and the connect and disconnect paths keep the Connect action's checked state in step with the
 * session. Addresses are read back from the entry text with addressOf, so the entry text must keep
 * the address in its last parentheses.
 */
#include "presenters/ToolBarPresenter.h"

#include "KelvraDeviceFinder/UnitSearch.h"
#include "models/UnitClaims.h"
#include "vantorix/SerialNumber.h"
#include "views/ToolBarView.h"

#include <QAction>
#include <QComboBox>
#include <QLoggingCategory>
#include <QStandardItemModel>

Q_LOGGING_CATEGORY(lcToolBarPresenter, "presenters.ToolBarPresenter")

ToolBarPresenter::ToolBarPresenter(ToolBarView* view, const finder::KelvraDeviceFinder& finder, QObject* parent)
    : QObject(parent), m_view(view), m_search(new finder::UnitSearch(finder, this))
{
    // Search results arrive here and showUnits rebuilds the list from them.
    connect(m_search, &finder::UnitSearch::finished, this, &ToolBarPresenter::showUnits);
    // triggered fires for clicks only; toggled, which the view follows, for every change.
    connect(m_view->search_action, &QAction::triggered, this, &ToolBarPresenter::findDevices);
    connect(m_view->connect_action, &QAction::triggered, this, &ToolBarPresenter::connectTriggered);
    connect(m_view->reset_action, &QAction::triggered, this, &ToolBarPresenter::resetClicked);
    // The switch actions' triggered(bool) is forwarded straight on as a signal, carrying the
    // checked state after the click.
    connect(m_view->fan_action, &QAction::triggered, this, &ToolBarPresenter::fan_signal);
    connect(m_view->led_action, &QAction::triggered, this, &ToolBarPresenter::led_signal);
    connect(m_view->shutter_action, &QAction::triggered, this, &ToolBarPresenter::shutter_signal);
    // Connect starts disabled when the list is empty at construction.
    m_view->connect_action->setEnabled(m_view->address_box->count() > 0);
}

ToolBarPresenter::ToolBarPresenter(ToolBarView* view, const finder::KelvraDeviceFinder& finder,
                                   const models::UnitClaims& claims, const QObject* owner, QObject* parent)
    : ToolBarPresenter(view, finder, parent)
{
    // These are set after the delegated constructor has run, so that constructor always sees null
    // claims and takes the single-window path.
    m_claims = &claims;
    m_owner = owner;
    connect(m_claims, &models::UnitClaims::claims_changed, this, &ToolBarPresenter::showClaims);
    // A choice made by the program (the list refilled) may land on any entry; the user's
    // own cannot reach one in use.
    connect(m_view->address_box, &QComboBox::currentIndexChanged, this, &ToolBarPresenter::showClaims);
    // Applies the claims to whatever the list already holds.
    showClaims();
}

QString ToolBarPresenter::entryText(int board_number, const QString& address)
{
    // The two-argument arg substitutes both values in one pass, so a "%" inside the serial text is
    // never treated as a placeholder for the address.
    return QStringLiteral("%1 (%2)").arg(vantorix::serialText(board_number), address);
}

QString ToolBarPresenter::entryTip(const QString& serialNumber, const QString& address)
{
    return tr("Serial number %1, at %2").arg(serialNumber, address);
}

void ToolBarPresenter::showConnectedUnit(const QString& serialNumber, const QString& address)
{
    const QString tip = tr("Connected to %1").arg(entryTip(serialNumber, address));
    m_view->address_box->setToolTip(tip);
    m_view->address_box->setStatusTip(tip);
}

QString ToolBarPresenter::addressOf(const QString& entry)
{
    // Takes the text after the last '(', so a name containing parentheses does not matter:
    // "R4417-7 (COM3)" gives "COM3)", and the trailing ')' is chopped to "COM3". Without any '('
    // the index is -1 and the whole text is kept.
    QString address = entry.mid(entry.lastIndexOf(QLatin1Char('(')) + 1);
    while (address.startsWith(QLatin1Char(')'))) {
        address.remove(0, 1);
    }
    while (address.endsWith(QLatin1Char(')'))) {
        address.chop(1);
    }
    return address;
}

QString ToolBarPresenter::searchingText()
{
    return tr("Searching for Source Measure Units\u2026");
}

QString ToolBarPresenter::inUseText()
{
    return tr("In use in another window");
}

bool ToolBarPresenter::inUse(const QString& entry) const
{
    // Without claims no entry is ever in use.
    return m_claims != nullptr && m_claims->heldByOther(addressOf(entry), m_owner);
}

QString ToolBarPresenter::listedName(const QString& address) const
{
    const QComboBox* box = m_view->address_box;
    for (int row = 0; row < box->count(); ++row) {
        const QString entry = box->itemText(row);
        if (addressOf(entry) == address) {
            // The first matching row wins; its name is the text before the last '(', trimmed:
            // "R4417-7 (COM3)" gives "R4417-7".
            return entry.left(entry.lastIndexOf(QLatin1Char('('))).trimmed();
        }
    }
    return {};
}

void ToolBarPresenter::findDevices()
{
    // start fails while a search runs, and the list is then left untouched.
    if (!m_search->start()) {
        qCInfo(lcToolBarPresenter) << "A search is already under way";
        return;
    }
    // Connect has nothing to act on until the search ends: the list is empty meanwhile.
    m_view->address_box->clear();
    m_view->address_box->setPlaceholderText(searchingText());
    m_view->connect_action->setEnabled(false);
}

bool ToolBarPresenter::searching() const
{
    return m_search->isRunning();
}

void ToolBarPresenter::showUnits(const finder::UnitMap& units)
{
    // The searching text is removed, so an empty result shows an empty box, not a search that
    // seems still running.
    m_view->address_box->setPlaceholderText({});
    m_view->address_box->clear();
    for (const auto& [board_number, address] : units) {
        m_view->address_box->addItem(entryText(board_number, address));
        // count() - 1 is the row just added, so each entry gets its own tip.
        m_view->address_box->setItemData(m_view->address_box->count() - 1,
                                         entryTip(vantorix::serialText(board_number), address), Qt::ToolTipRole);
    }
    if (m_view->address_box->count() > 0) {
        m_view->address_box->setCurrentIndex(0);
    }
    m_view->connect_action->setEnabled(m_view->address_box->count() > 0);
    // The new rows get their claim marks, and Connect may be switched off again when the selected
    // unit is in use.
    showClaims();
    emit search_finished();
}

void ToolBarPresenter::setStartUpProperties(const models::SmuUnitSettings& unit_settings)
{
    m_view->fan_action->setChecked(unit_settings.fan_mode);
    // A checked LED action means the LEDs are lit, the inverse of dark_mode.
    m_view->led_action->setChecked(!unit_settings.dark_mode);
    m_view->shutter_action->setChecked(unit_settings.shutter);
    setEnabled(true);
    m_view->smuConnected(true);
}

void ToolBarPresenter::failedToConnect()
{
    m_view->connect_action->setChecked(false);
    setEnabled(true);
    m_view->smuConnected(false);
    // The fresh search also keeps Connect off until its result is shown.
    findDevices();
}

void ToolBarPresenter::disconnectFromSmu()
{
    m_view->smuConnected(false);
    m_view->connect_action->setChecked(false);
    // The view shows the disconnected state before the main window hears of it.
    emit disconnect_signal();
}

void ToolBarPresenter::setEnabled(bool enabled)
{
    m_view->setEnabled(enabled);
}

void ToolBarPresenter::followSession(models::UnitSession::State state)
{
    using State = models::UnitSession::State;
    if (state == State::Closed) {
        m_view->smuConnected(false);
        m_view->connect_action->setChecked(false);
        // The list names units found; none is connected.
        m_view->address_box->setToolTip({});
        m_view->address_box->setStatusTip({});
        showClaims();
    } else if (state == State::Idle || state == State::Measuring) {
        // Also when the unit was opened later than the click (after the last loop ended):
        // the button says what a click does next.
        m_view->smuConnected(true);
        m_view->connect_action->setChecked(true);
    }
    // The bar is disabled during a reset or a sweep; every other state, Closed included, enables
    // it.
    setEnabled(state != State::Resetting && state != State::Sweeping);
}

void ToolBarPresenter::showClaims()
{
    // Per-entry flags need the combo box's QStandardItemModel; without it, or without claims,
    // nothing changes.
    auto* model = qobject_cast<QStandardItemModel*>(m_view->address_box->model());
    if (m_claims == nullptr || model == nullptr) {
        return;
    }
    // Only the flags and the tip change: the text stays "R4417-N (ADDRESS)" for whoever
    // reads the address back from it.
    int firstFree = -1;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem* item = model->item(row);
        const bool taken = inUse(item->text());
        item->setEnabled(!taken);
        item->setToolTip(taken ? inUseText() : QString());
        if (!taken && firstFree < 0) {
            firstFree = row;
        }
    }
    // Here only the entry marks change; the choice and Connect are left as they are.
    if (m_view->connect_action->isChecked() || searching()) {
        // Connected, the bar's own unit is not in use elsewhere and its list is locked; a
        // running search offers Connect when it ends.
        return;
    }
    QComboBox* box = m_view->address_box;
    // The choice moves only when a free row exists; otherwise the in-use entry stays selected and
    // Connect goes off below.
    if (box->currentIndex() >= 0 && inUse(box->currentText()) && firstFree >= 0) {
        box->setCurrentIndex(firstFree);
    }
    // Connect needs both a selection and a unit that no other window holds.
    m_view->connect_action->setEnabled(box->currentIndex() >= 0 && !inUse(box->currentText()));
}

void ToolBarPresenter::updateTheme(const QString& /*theme*/)
{
    m_view->updateTheme();
}

void ToolBarPresenter::connectTriggered(bool checked)
{
    // An uncheck by the user means disconnect.
    if (!checked) {
        disconnectFromSmu();
        return;
    }
    const QString entry = m_view->address_box->currentText();
    // Empty text means no entry is selected, for example after an empty search.
    if (entry.isEmpty()) {
        // Nothing to connect to: the button must not claim a connection.
        m_view->connect_action->setChecked(false);
        return;
    }
    const QString address = addressOf(entry);
    qCInfo(lcToolBarPresenter).noquote() << "Connecting to" << address;
    emit connect_signal(address);
}

void ToolBarPresenter::resetClicked()
{
    setEnabled(false);
    emit reset_signal();
}
