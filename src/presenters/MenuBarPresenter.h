#pragma once

#include "models/UnitSession.h"
#include "presenters/ConfigurablePresenter.h"
#include "presenters/LicenseFile.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class AboutView;
class LicenseView;
class MenuBarView;
class QSettings;

// The logic of the menu bar. It owns the About and License windows, built once here and only
// shown and hidden afterwards, opens the manual and keeps the update-on-start-up setting; the
// rest becomes signals for the main window. GUI thread only.
class MenuBarPresenter : public QObject, public ConfigurablePresenter {
    Q_OBJECT

public:
    // The view must outlive the presenter. The manual opens in the desktop's browser; the
    // license text is read here, once.
    MenuBarPresenter(MenuBarView* view, QUrl manual_page, const LicenseFile& license = LicenseFile::read(),
                     QObject* parent = nullptr);
    ~MenuBarPresenter() override;

    // Reads "update_on_startup" (default 0) of the group "presenters.MenuBarPresenter" into the
    // check mark; getUpdateOnStartup() then says whether the main window checks for updates.
    void readConfig(QSettings& settings) override;
    void writeConfig(QSettings& settings) const override;
    bool getUpdateOnStartup() const;
    // File > Write Run Context Files, "write_context_files" (default 1): whether a context
    // file goes beside every data file the window saves.
    bool getWriteContextFiles() const;

    // Searching is only offered while no unit is connected.
    void smuConnected(bool connected);
    // Search follows the session: offered only while it is Closed.
    void followSession(models::UnitSession::State state);
    void updateTheme(const QString& theme) override;
    // Lets the application end when the main window closes.
    void closeChildWindows();

    // Whether the browser could be started is not checked.
    void openManual();
    void showLicense();
    void showAbout();

    const QUrl& manualPage() const { return m_manualPage; }

    // Declared before the windows: they are destroyed first.
    MenuBarView* const view;
    const std::unique_ptr<LicenseView> license_view;
    const std::unique_ptr<AboutView> about_view;

signals:
    void new_window_signal();
    void exit_signal();
    void update_signal();
    void theme_signal();
    void search_signal();
    // The Write Run Context Files check mark changed.
    void context_files_signal(bool on);

private:
    QUrl m_manualPage;
};
