/*
 * Connects the menu bar's actions to the presenter's signals or to its own slots, keeps two check
 * marks in QSettings, and shows the License and About windows. The License window is built once
 * from the text read at construction, and the constructor also logs where that text came from or
 * why it was not found. readConfig sets the check marks from the group
 * "presenters.MenuBarPresenter". writeConfig stores them as 1 or 0 under the same keys, so a later
 * readConfig gets them back.
 */
#include "presenters/MenuBarPresenter.h"

#include "util/StoredValue.h"
#include "views/AboutView.h"
#include "views/LicenseView.h"
#include "views/MenuBarView.h"

#include <QAction>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSettings>

Q_LOGGING_CATEGORY(lcMenuBarPresenter, "presenters.MenuBarPresenter")

namespace {

const QString settingsGroup = QStringLiteral("presenters.MenuBarPresenter");
const QString updateOnStartupKey = QStringLiteral("update_on_startup");
const QString writeContextFilesKey = QStringLiteral("write_context_files");

// show, raise and activate, in this order, bring a window that is already open but behind others
// to the front and give it focus.
void bringUp(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

MenuBarPresenter::MenuBarPresenter(MenuBarView* menu_view, QUrl manual_page, const LicenseFile& license,
                                   QObject* parent)
    : QObject(parent), view(menu_view), license_view(std::make_unique<LicenseView>(license.text())),
      about_view(std::make_unique<AboutView>()), m_manualPage(std::move(manual_page))
{
    // When nothing was found, the text is the sentence listing every path tried, so it goes to the
    // log as a warning.
    if (license.found()) {
        qCInfo(lcMenuBarPresenter).noquote() << "License text read from" << license.path();
    } else {
        qCWarning(lcMenuBarPresenter).noquote() << license.text();
    }

    // triggered carries a checked flag; the connected signals take no arguments, so Qt drops it.
    connect(view->new_window_action, &QAction::triggered, this, &MenuBarPresenter::new_window_signal);
    connect(view->search_action, &QAction::triggered, this, &MenuBarPresenter::search_signal);
    connect(view->exit_action, &QAction::triggered, this, &MenuBarPresenter::exit_signal);
    connect(view->theme_action, &QAction::triggered, this, &MenuBarPresenter::theme_signal);
    connect(view->manual_action, &QAction::triggered, this, &MenuBarPresenter::openManual);
    connect(view->update_action, &QAction::triggered, this, &MenuBarPresenter::update_signal);
    connect(view->license_action, &QAction::triggered, this, &MenuBarPresenter::showLicense);
    connect(view->about_action, &QAction::triggered, this, &MenuBarPresenter::showAbout);
    // Connected to toggled rather than triggered, so setChecked in readConfig also emits
    // context_files_signal when it changes the mark.
    connect(view->context_action, &QAction::toggled, this, &MenuBarPresenter::context_files_signal);
    // The About window's button opens the same single License window as the menu does.
    connect(about_view->license_button, &QPushButton::clicked, this, &MenuBarPresenter::showLicense);
}

MenuBarPresenter::~MenuBarPresenter() = default;

void MenuBarPresenter::readConfig(QSettings& settings)
{
    settings.beginGroup(settingsGroup);
    // Stored as an integer: any nonzero value counts as checked.
    view->start_up_action->setChecked(util::storedInt(settings, updateOnStartupKey, 0) != 0);
    view->context_action->setChecked(util::storedFlag(settings, writeContextFilesKey, true));
    settings.endGroup();
}

void MenuBarPresenter::writeConfig(QSettings& settings) const
{
    settings.beginGroup(settingsGroup);
    // Written as 1 or 0, the form readConfig reads back.
    settings.setValue(updateOnStartupKey, getUpdateOnStartup() ? 1 : 0);
    settings.setValue(writeContextFilesKey, getWriteContextFiles() ? 1 : 0);
    settings.endGroup();
}

bool MenuBarPresenter::getUpdateOnStartup() const
{
    return view->start_up_action->isChecked();
}

bool MenuBarPresenter::getWriteContextFiles() const
{
    return view->context_action->isChecked();
}

void MenuBarPresenter::smuConnected(bool connected)
{
    view->search_action->setEnabled(!connected);
}

void MenuBarPresenter::followSession(models::UnitSession::State state)
{
    // Every state other than Closed counts as connected.
    smuConnected(state != models::UnitSession::State::Closed);
}

void MenuBarPresenter::updateTheme(const QString& theme)
{
    view->updateTheme(theme);
    about_view->updateTheme(theme);
}

void MenuBarPresenter::closeChildWindows()
{
    // Both windows are closed whether or not they are showing.
    license_view->close();
    about_view->close();
}

void MenuBarPresenter::openManual()
{
    QDesktopServices::openUrl(m_manualPage);
}

void MenuBarPresenter::showLicense()
{
    bringUp(license_view.get());
}

void MenuBarPresenter::showAbout()
{
    bringUp(about_view.get());
}
