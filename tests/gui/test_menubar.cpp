/*
 * Qt Test cases for the menu bar view and its presenter on their own, without a main window. The
 * Menu struct builds a MenuBarView and a MenuBarPresenter on it, given a test manual address and a
 * licence read from a temporary file. The cases cover the menus and their texts, tips and
 * shortcuts, and the glyphs and about logo that follow the theme. They also cover the start-up and
 * context-file settings read and written through the presenter, the signals the entries emit, and
 * the about and licence windows. The last cases check where LicenseFile looks for the licence and
 * what text it gives when none can be read. URL opening is sent to UrlRecorder, so the manual
 * entry starts no browser.
 */
#include "KelvraWidgets/IconProvider.h"
#include "KelvraWidgets/Themes.h"
#include "presenters/LicenseFile.h"
#include "presenters/MenuBarPresenter.h"
#include "support/Unprivileged.h"
#include "views/AboutView.h"
#include "views/LicenseView.h"
#include "views/MenuBarView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// The address the manual entry is expected to open, compared as recorded by UrlRecorder.
const QUrl manualPage(QStringLiteral("https://manual.test/quillon"));

QImage iconImage(const QIcon& icon)
{
    // Both sides are rendered at 24 by 24 and converted to the same format, so image comparisons
    // do not fail on format alone.
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage glyphImage(const QString& glyph, const QColor& colour)
{
    return iconImage(icons::icon(glyph, colour));
}

// The platform's Quit sequence, or Ctrl+Q where the platform names none.
QKeySequence quitSequence()
{
    const QKeySequence platform(QKeySequence::Quit);
    // QKeySequence built from a standard key is empty on a platform that binds nothing to it.
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : platform;
}

QApplication& app()
{
    // QTEST_MAIN builds a QApplication for widget tests, and the theme helpers take one by
    // reference.
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written; the file closes when it leaves
    // scope.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Records the addresses the desktop was asked to open, instead of starting a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Must be a slot, because QDesktopServices::setUrlHandler invokes it by name.
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

class TestMenuBar : public QObject {
    Q_OBJECT

private:
    // Lives for the whole run; each case names its own settings file in it.
    QTemporaryDir m_dir;

    struct Menu {
        // Declared before presenter, so the view is built first and destroyed last, outliving the
        // presenter that points at it.
        MenuBarView view;
        MenuBarPresenter presenter;
        explicit Menu(const QString& licenseText = QStringLiteral("Licence text"))
            : presenter(&view, manualPage, licenseFrom(licenseText))
        {
        }
        // The temporary folder and file are removed as soon as this returns, so read() has to have
        // taken in the text by then; a later case shows the text is kept.
        static LicenseFile licenseFrom(const QString& text)
        {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("LICENSE.txt"));
            writeFile(path, text.toUtf8());
            return LicenseFile::read({path});
        }
    };

    std::unique_ptr<QSettings> store(const QString& name)
    {
        // An INI file in the run's folder, so cases can read the stored values directly.
        return std::make_unique<QSettings>(m_dir.filePath(name + QStringLiteral(".ini")), QSettings::IniFormat);
    }

private slots:
    void initTestCase() { addOpenSans(); }

    void showsItsMenusAndEntriesInOrder()
    {
        Menu menu;
        // A menu bar's own actions are the menu titles.
        const QList<QAction*> titles = menu.view.actions();
        QCOMPARE(titles.size(), 3);
        QCOMPARE(titles[0]->text(), QStringLiteral("&File"));
        QCOMPARE(titles[1]->text(), QStringLiteral("&View"));
        QCOMPARE(titles[2]->text(), QStringLiteral("&Help"));
        // Separators become nullptr so that their places in each menu are compared too.
        const auto layout = [](QMenu* m) {
            QList<QAction*> entries;
            for (QAction* action : m->actions()) {
                entries << (action->isSeparator() ? nullptr : action);
            }
            return entries;
        };
        MenuBarView& v = menu.view;
        QCOMPARE(titles[0]->menu(), v.file_menu);
        QCOMPARE(layout(v.file_menu),
                 (QList<QAction*>{v.new_window_action, v.search_action, v.context_action, nullptr, v.exit_action}));
        QVERIFY(v.context_action->isCheckable());
        // Writing context files is on from the start, before any settings are read.
        QVERIFY(v.context_action->isChecked());
        QCOMPARE(layout(v.view_menu), (QList<QAction*>{v.theme_action}));
        QCOMPARE(layout(v.help_menu), (QList<QAction*>{v.manual_action, nullptr, v.update_action, v.start_up_action,
                                                       nullptr, v.license_action, v.about_action}));
        QCOMPARE(v.exit_action->shortcut(), quitSequence());
        QCOMPARE(v.new_window_action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(v.theme_action->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
        QVERIFY(v.start_up_action->isCheckable());
        QVERIFY(!v.start_up_action->isChecked());
        QVERIFY(v.search_action->isEnabled());
    }

    // Each row's entry names a key of the action table in the case below.
    void entriesCarryTheirTextsAndTips_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("new window") << "new_window"
                                    << "&New Window"
                                    << "Open another window, to work with another Source Measure Unit.";
        QTest::newRow("search") << "search"
                                << "&Search for Source Measure Units"
                                << "Search for connected Source Measure Units over USB and Ethernet.";
        QTest::newRow("context files")
            << "context"
            << "Write Run &Context Files"
            << "Save a NAME.json file beside every data file: the unit, the times and the settings of the run.";
        QTest::newRow("exit") << "exit"
                              << "E&xit"
                              << "Exit application.";
        QTest::newRow("theme") << "theme"
                               << "Toggle theme"
                               << "Toggle between light and dark theme.";
        QTest::newRow("manual") << "manual"
                                << "&User Manual"
                                << "Open a browser to view the user manual.";
        QTest::newRow("update") << "update"
                                << "Check for Updates"
                                << "Check for updates to the software.";
        QTest::newRow("start-up") << "start_up"
                                  << "Check for Updates on Startup"
                                  << "Set the software to automatically check for updates on startup.";
        QTest::newRow("license") << "license"
                                 << "&View License"
                                 << "View the software license.";
        QTest::newRow("about") << "about"
                               << "&About"
                               << "View software information.";
    }
    void entriesCarryTheirTextsAndTips()
    {
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        Menu menu;
        const QHash<QString, QAction*> actions{{"new_window", menu.view.new_window_action},
                                               {"search", menu.view.search_action},
                                               {"exit", menu.view.exit_action},
                                               {"theme", menu.view.theme_action},
                                               {"manual", menu.view.manual_action},
                                               {"update", menu.view.update_action},
                                               {"start_up", menu.view.start_up_action},
                                               {"license", menu.view.license_action},
                                               {"about", menu.view.about_action},
                                               {"context", menu.view.context_action}};
        QAction* action = actions.value(entry);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->statusTip(), tip);
        // The tool tip is the same text as the status tip.
        QCOMPARE(action->toolTip(), tip);
    }

    void iconsFollowTheTheme()
    {
        Menu menu;
        MenuBarView& v = menu.view;
        // Before the main window first passes a theme: default colour, filled help glyphs.
        QCOMPARE(iconImage(v.search_action->icon()), glyphImage("mdi6.refresh", icons::defaultColour()));
        QCOMPARE(iconImage(v.manual_action->icon()), glyphImage("mdi6.help-circle", icons::defaultColour()));
        QVERIFY(v.start_up_action->icon().isNull());

        struct Expected {
            QString theme;
            QString manual, license, about, logo;
        };
        // The light, dark and light order shows that switching back restores the outline glyphs.
        const QList<Expected> themes{
            {"light", "mdi6.help-circle-outline", "mdi6.note-text-outline", "mdi6.information-outline",
             ":/kelvra-logo-blue-svg"},
            {"dark", "mdi6.help-circle", "mdi6.note-text", "mdi6.information", ":/kelvra-logo-white-svg"},
            {"light", "mdi6.help-circle-outline", "mdi6.note-text-outline", "mdi6.information-outline",
             ":/kelvra-logo-blue-svg"}};
        for (const Expected& expected : themes) {
            if (expected.theme == QLatin1String("light")) {
                // The palette is changed before updateTheme because the icon colour is read from
                // its ButtonText colour.
                applyLightTheme(app());
            } else {
                applyDarkTheme(app());
            }
            menu.presenter.updateTheme(expected.theme);
            const QColor colour = QApplication::palette().color(QPalette::ButtonText);
            QCOMPARE(v.icon_colour, colour);
            QCOMPARE(iconImage(v.new_window_action->icon()), glyphImage("mdi6.plus-box-multiple-outline", colour));
            QCOMPARE(iconImage(v.search_action->icon()), glyphImage("mdi6.refresh", colour));
            QCOMPARE(iconImage(v.exit_action->icon()), glyphImage("mdi6.close-thick", colour));
            QCOMPARE(iconImage(v.theme_action->icon()), glyphImage("mdi6.theme-light-dark", colour));
            QCOMPARE(iconImage(v.update_action->icon()), glyphImage("ph-bold.arrows-clockwise", colour));
            QCOMPARE(iconImage(v.manual_action->icon()), glyphImage(expected.manual, colour));
            QCOMPARE(iconImage(v.license_action->icon()), glyphImage(expected.license, colour));
            QCOMPARE(iconImage(v.about_action->icon()), glyphImage(expected.about, colour));
            // The other variant must differ, so the equality above could not pass with either
            // glyph.
            QVERIFY(
                iconImage(v.manual_action->icon()) !=
                glyphImage(expected.theme == QLatin1String("dark") ? "mdi6.help-circle-outline" : "mdi6.help-circle",
                           colour));
            QCOMPARE(menu.presenter.about_view->logoPath(), expected.logo);
            // A valid renderer shows the logo resource was found and loaded.
            QVERIFY(menu.presenter.about_view->svg_logo->renderer()->isValid());
        }
        // A name that is neither keeps the logo.
        menu.presenter.about_view->updateTheme(QStringLiteral("sepia"));
        // The last theme in the loop was light, so the blue logo stays.
        QCOMPARE(menu.presenter.about_view->logoPath(), QStringLiteral(":/kelvra-logo-blue-svg"));
    }

    void aboutWindowPicksItsFirstLogoFromThePalette()
    {
        applyLightTheme(app());
        // A new AboutView chooses its logo from the current palette, before any theme name is
        // passed.
        QCOMPARE(AboutView().logoPath(), QStringLiteral(":/kelvra-logo-blue-svg"));
        applyDarkTheme(app());
        QCOMPARE(AboutView().logoPath(), QStringLiteral(":/kelvra-logo-white-svg"));
    }

    void startUpSettingRoundTrip()
    {
        auto settings = store(QStringLiteral("round-trip"));
        {
            Menu menu;
            // Empty settings read as off.
            menu.presenter.readConfig(*settings);
            QVERIFY(!menu.presenter.getUpdateOnStartup());
            QVERIFY(!menu.view.start_up_action->isChecked());
            menu.view.start_up_action->trigger();
            QVERIFY(menu.presenter.getUpdateOnStartup());
            menu.presenter.writeConfig(*settings);
        }
        // Flushes the written value so it reads back as "1".
        settings->sync();
        QCOMPARE(settings->value("presenters.MenuBarPresenter/update_on_startup").toString(), QStringLiteral("1"));
        {
            Menu menu;
            menu.presenter.readConfig(*settings);
            QVERIFY(menu.presenter.getUpdateOnStartup());
            QVERIFY(menu.view.start_up_action->isChecked());
            menu.view.start_up_action->trigger();
            menu.presenter.writeConfig(*settings);
        }
        QCOMPARE(settings->value("presenters.MenuBarPresenter/update_on_startup").toInt(), 0);
        // readConfig and writeConfig must leave no group open, or later keys would be nested under
        // it.
        QVERIFY(settings->group().isEmpty());
    }

    // On unless the user switched it off, and kept between runs like the other settings.
    void contextFilesSettingRoundTrip_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        // Never stored and unreadable both mean on, the default; only a stored 0 means off.
        QTest::newRow("never stored") << QVariant() << true;
        QTest::newRow("off") << QVariant(0) << false;
        QTest::newRow("on") << QVariant(1) << true;
        QTest::newRow("unreadable") << QVariant(QStringLiteral("maybe")) << true;
    }
    void contextFilesSettingRoundTrip()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        // Each row gets its own file, named by its data tag, so the rows share no stored value.
        auto settings = store(QStringLiteral("context-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        if (stored.isValid()) {
            settings->setValue("presenters.MenuBarPresenter/write_context_files", stored);
        }
        Menu menu;
        QSignalSpy changed(&menu.presenter, &MenuBarPresenter::context_files_signal);
        menu.presenter.readConfig(*settings);
        QCOMPARE(menu.presenter.getWriteContextFiles(), on);
        menu.view.context_action->trigger();
        // The signal carries the new state, which is the opposite of what was read.
        QCOMPARE(changed.last().at(0).toBool(), !on);
        menu.presenter.writeConfig(*settings);
        // The toggled state is written: on becomes 0.
        QCOMPARE(settings->value("presenters.MenuBarPresenter/write_context_files").toInt(), on ? 0 : 1);
    }

    void unreadableStoredSettingMeansOff()
    {
        auto settings = store(QStringLiteral("junk"));
        settings->setValue("presenters.MenuBarPresenter/update_on_startup", "often");
        Menu menu;
        // The checked state set beforehand is overridden by what readConfig reads.
        menu.view.start_up_action->setChecked(true);
        menu.presenter.readConfig(*settings);
        // Unlike the context-file setting, an unreadable start-up value falls back to off, its own
        // default.
        QVERIFY(!menu.presenter.getUpdateOnStartup());
        QVERIFY(!menu.view.start_up_action->isChecked());
    }

    void searchIsOfferedExactlyWhenNotConnected()
    {
        Menu menu;
        QSignalSpy search(&menu.presenter, &MenuBarPresenter::search_signal);
        menu.presenter.smuConnected(true);
        QVERIFY(!menu.view.search_action->isEnabled());
        menu.view.search_action->trigger();  // a disabled entry does nothing
        QCOMPARE(search.count(), 0);
        menu.presenter.smuConnected(false);
        QVERIFY(menu.view.search_action->isEnabled());
        menu.view.search_action->trigger();
        QCOMPARE(search.count(), 1);
    }

    void entriesBecomeSignalsOrOpenTheManual()
    {
        Menu menu;
        QSignalSpy newWindow(&menu.presenter, &MenuBarPresenter::new_window_signal);
        QSignalSpy exit(&menu.presenter, &MenuBarPresenter::exit_signal);
        QSignalSpy update(&menu.presenter, &MenuBarPresenter::update_signal);
        QSignalSpy theme(&menu.presenter, &MenuBarPresenter::theme_signal);
        UrlRecorder browser;
        // The handler is removed again before the checks, so later cases open nothing through this
        // recorder.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        menu.view.new_window_action->trigger();
        menu.view.exit_action->trigger();
        menu.view.update_action->trigger();
        // Two triggers give two signals; the presenter does not merge repeats.
        menu.view.update_action->trigger();
        menu.view.theme_action->trigger();
        menu.view.manual_action->trigger();
        menu.view.start_up_action->trigger();  // stored on exit only
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(newWindow.count(), 1);
        QCOMPARE(exit.count(), 1);
        QCOMPARE(update.count(), 2);
        QCOMPARE(theme.count(), 1);
        QCOMPARE(browser.opened, QList<QUrl>{manualPage});
    }

    void shortcutsReachThePresenter_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("exit") << "exit" << quitSequence();
        QTest::newRow("new window") << "new_window" << QKeySequence(Qt::CTRL | Qt::Key_N);
    }
    void shortcutsReachThePresenter()
    {
        QFETCH(QString, entry);
        QFETCH(QKeySequence, keys);
        // Built before the menu, so that the menu leaves the window before the window goes.
        QWidget window;
        Menu menu;
        // setMenuBar puts the view inside the window, whose activation lets the shortcuts fire
        // from key events.
        auto* layout = new QVBoxLayout(&window);
        layout->setMenuBar(&menu.view);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy exit(&menu.presenter, &MenuBarPresenter::exit_signal);
        QSignalSpy newWindow(&menu.presenter, &MenuBarPresenter::new_window_signal);
        // The case then checks that only the matching presenter signal fired.
        QTest::keySequence(&window, keys);
        QCOMPARE(exit.count(), entry == QLatin1String("exit") ? 1 : 0);
        QCOMPARE(newWindow.count(), entry == QLatin1String("new_window") ? 1 : 0);
    }

    void aboutWindowContents()
    {
        // Under a theme, whose style sheet sets every widget's font.
        applyLightTheme(app());
        Menu menu;
        AboutView& about = *menu.presenter.about_view;
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QVERIFY(about.isWindow());
        QVERIFY(!about.windowIcon().isNull());
        QCOMPARE(about.title_text->text(), QStringLiteral("Quillon v2.0.2"));
        // The style sheet's font reaches the label only once it is polished.
        about.title_text->ensurePolished();
        QCOMPARE(about.title_text->font().weight(), QFont::DemiBold);
        QCOMPARE(about.title_text->font().pointSize(), 18);
        about.about_text->ensurePolished();
        QCOMPARE(about.about_text->font().pointSize(), 10);
        QCOMPARE(about.about_text->text(),
                 QStringLiteral("Application for basic use of the Kelvra Source Measure Unit."));
        for (const char* name :
             {"Qt", "QCustomPlot", "Open Sans", "Material Design Icons", "Phosphor Icons", "license"}) {
            QVERIFY2(about.attribution_text->text().contains(QLatin1String(name)), name);
        }
        // The notice is a single paragraph; the label's word wrap breaks its lines.
        QVERIFY(!about.notice_text->text().contains(QLatin1Char('\n')));
        for (const QLabel* label : {about.about_text, about.attribution_text, about.notice_text}) {
            QVERIFY(label->wordWrap());
        }
        QCOMPARE(about.license_button->text(), QStringLiteral("License"));
        QCOMPARE(about.close_button->text(), QStringLiteral("Close"));

        auto* grid = qobject_cast<QGridLayout*>(about.layout());
        QVERIFY(grid);
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(about.svg_logo), &row, &column, &rowSpan, &columnSpan);
        // The logo spans rows 0 to 3 of column 0, beside the four texts in column 1.
        QCOMPARE((QList<int>{row, column, rowSpan, columnSpan}), (QList<int>{0, 0, 4, 1}));
        const QList<QWidget*> column1{about.title_text, about.about_text, about.attribution_text, about.notice_text};
        for (int i = 0; i < column1.size(); ++i) {
            grid->getItemPosition(grid->indexOf(column1[i]), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(row, i);
            QCOMPARE(column, 1);
        }
        QCOMPARE(grid->columnMinimumWidth(0), 300);
        QCOMPARE(grid->columnMinimumWidth(1), 400);
        QCOMPARE(grid->columnStretch(1), 1);

        // Positions mean something only once the window is shown and laid out.
        menu.presenter.showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(about.license_button->x() > about.title_text->x());
        QVERIFY(about.close_button->x() > about.license_button->x());
        QTest::mouseClick(about.close_button, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        menu.presenter.showAbout();
        // The same view is shown again, so its contents need not be rebuilt.
        QVERIFY(about.isVisible());  // closing only hid it
    }

    void licenseWindowContents()
    {
        // The blank line must reach the box unchanged.
        Menu menu(QStringLiteral("GNU terms\n\nline two"));
        LicenseView& license = *menu.presenter.license_view;
        QCOMPARE(license.windowTitle(), QStringLiteral("Kelvra Quillon License"));
        QVERIFY(license.isWindow());
        QVERIFY(!license.windowIcon().isNull());
        QVERIFY(license.license_box->isReadOnly());
        QCOMPARE(license.license_box->toPlainText(), QStringLiteral("GNU terms\n\nline two"));
        QCOMPARE(license.close_button->text(), QStringLiteral("Close"));
        menu.view.license_action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&license));
        // This is the licence window's size once shown.
        QCOMPARE(license.size(), QSize(550, 600));
        QTest::mouseClick(license.close_button, Qt::LeftButton);
        QVERIFY(!license.isVisible());
    }

    void childWindowsAreAnnouncedAsDialogsNamedByTheirTitles()
    {
        Menu menu;
        for (QWidget* window : {static_cast<QWidget*>(menu.presenter.about_view.get()),
                                static_cast<QWidget*>(menu.presenter.license_view.get())}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::Dialog);
            QCOMPARE(accessible->text(QAccessible::Name), window->windowTitle());
            // Escape must hide each window.
            QTest::keyClick(window, Qt::Key_Escape);
            QVERIFY(!window->isVisible());
        }
        // Hiding the about window does not change its accessible name.
        QCOMPARE(QAccessible::queryAccessibleInterface(menu.presenter.about_view.get())->text(QAccessible::Name),
                 QStringLiteral("About"));
        // Return takes Close, not the License button beside it.
        menu.presenter.showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(menu.presenter.about_view.get()));
        // Return pressed on a label goes to the default button. The licence window staying hidden
        // shows the License button was not pressed.
        QTest::keyClick(menu.presenter.about_view->about_text, Qt::Key_Return);
        QVERIFY(!menu.presenter.about_view->isVisible());
        QVERIFY(!menu.presenter.license_view->isVisible());
    }

    void aboutsLicenseButtonWhileTheLicenseWindowIsOpen()
    {
        Menu menu;
        LicenseView& license = *menu.presenter.license_view;
        menu.view.license_action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&license));
        // Moved first, so the check below can show that the About button did not place the window
        // again.
        license.move(120, 80);
        menu.view.about_action->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(menu.presenter.about_view.get()));

        QTest::mouseClick(menu.presenter.about_view->license_button, Qt::LeftButton);
        QVERIFY(license.isVisible());
        QCOMPARE(license.pos(), QPoint(120, 80));
        int licenseWindows = 0;
        // Exactly one licence window exists, so the button showed the existing one rather than
        // making another.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            licenseWindows += qobject_cast<LicenseView*>(window) != nullptr ? 1 : 0;
        }
        QCOMPARE(licenseWindows, 1);

        // Closed, it comes back through the same button with its text kept.
        license.close();
        QTest::mouseClick(menu.presenter.about_view->license_button, Qt::LeftButton);
        QVERIFY(license.isVisible());
        // The text is still there after a close, so it is not read again.
        QCOMPARE(license.license_box->toPlainText(), QStringLiteral("Licence text"));

        // Hides both child windows at once.
        menu.presenter.closeChildWindows();
        QVERIFY(!license.isVisible());
        QVERIFY(!menu.presenter.about_view->isVisible());
    }

    // LICENSE.txt: first in the working directory, then beside the program, then in the
    // installed documentation folder.
    void licenseIsLookedForInOrder()
    {
        // The third path climbs from the program folder /opt/q/bin to its parent /opt/q and adds
        // the share/doc path below it.
        const QStringList paths = LicenseFile::candidates(QStringLiteral("/work/here"), QStringLiteral("/opt/q/bin"));
        QCOMPARE(paths, (QStringList{QStringLiteral("/work/here/LICENSE.txt"), QStringLiteral("/opt/q/bin/LICENSE.txt"),
                                     QStringLiteral("/opt/q/share/doc/quillon/LICENSE.txt")}));
        // Started from the program's own folder, that folder is looked at once.
        const QStringList same = LicenseFile::candidates(QStringLiteral("/opt/q/bin"), QStringLiteral("/opt/q/bin"));
        QCOMPARE(same, (QStringList{QStringLiteral("/opt/q/bin/LICENSE.txt"),
                                    QStringLiteral("/opt/q/share/doc/quillon/LICENSE.txt")}));

        // With no arguments, the current directory and the program's folder are used; when they
        // are the same folder, it appears once, at index 0.
        const QStringList running = LicenseFile::candidates();
        const QString beside = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("LICENSE.txt");
        QCOMPARE(running[0], QDir::current().absoluteFilePath(QStringLiteral("LICENSE.txt")));
        QCOMPARE(running.indexOf(beside), beside == running[0] ? 0 : 1);
    }

    void licenseFoundBesideTheProgramFromAnotherWorkingDirectory()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("work"));
        QVERIFY(QDir(root.path()).mkpath("bin"));
        QVERIFY(writeFile(root.filePath("bin/LICENSE.txt"), "Terms beside the program\n"));
        // Only the program folder holds a copy here, so read() takes the second candidate.
        const LicenseFile file =
            LicenseFile::read(LicenseFile::candidates(root.filePath("work"), root.filePath("bin")));
        QVERIFY(file.found());
        QCOMPARE(file.path(), root.filePath("bin/LICENSE.txt"));
        QCOMPARE(file.text(), QStringLiteral("Terms beside the program\n"));

        // The working directory's copy wins.
        QVERIFY(writeFile(root.filePath("work/LICENSE.txt"), "Terms here \xc3\xa9\n"));
        const LicenseFile here =
            LicenseFile::read(LicenseFile::candidates(root.filePath("work"), root.filePath("bin")));
        QCOMPARE(here.path(), root.filePath("work/LICENSE.txt"));
        // The bytes are decoded as UTF-8.
        QCOMPARE(here.text(), QStringLiteral("Terms here \u00e9\n"));

        // An installed copy: <prefix>/bin/quillon reads <prefix>/share/doc/quillon/LICENSE.txt.
        QVERIFY(QDir(root.path()).mkpath("share/doc/quillon"));
        QVERIFY(writeFile(root.filePath("share/doc/quillon/LICENSE.txt"), "Installed terms"));
        // With the program folder's copy gone, the installed copy is the first one that exists.
        QVERIFY(QFile::remove(root.filePath("bin/LICENSE.txt")));
        QCOMPARE(LicenseFile::read(LicenseFile::candidates(root.filePath("bin"), root.filePath("bin"))).text(),
                 QStringLiteral("Installed terms"));
    }

    void licenseMissingOrUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not UTF-8") << "latin1";
        QTest::newRow("no permission") << "unreadable";
        QTest::newRow("a folder") << "folder";
    }
    void licenseMissingOrUnreadable()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("LICENSE.txt");
        if (kind == QLatin1String("latin1")) {
            // These bytes are not valid UTF-8, so read() must refuse them.
            QVERIFY(writeFile(path, "Terms of use \xe9t\xe9\n"));
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(writeFile(path, "Terms"));
            // The owner may write but not read the file.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir("LICENSE.txt"));
        }
        std::unique_ptr<Unprivileged> asUser;
        if (kind == QLatin1String("unreadable")) {
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ExeOther | QFileDevice::ReadOther |
                                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                          QFileDevice::WriteOwner));
            // asUser lives only around the read below and is reset right after it, before the
            // checks and the temporary folder's removal.
            asUser = std::make_unique<Unprivileged>();
        }
        // read() is given this one candidate, so in every row it has nothing to fall back on.
        const LicenseFile file = LicenseFile::read({path});
        asUser.reset();
        QVERIFY(!file.found());
        QVERIFY(file.path().isEmpty());
        QVERIFY(file.text().contains(QLatin1String("LICENSE.txt")));
        QVERIFY(file.text().contains(path));
        // Apart from the dots in ".txt", the text holds one period, and it ends the text: a single
        // sentence naming the file and its path.
        QCOMPARE(file.text().count(QLatin1Char('.')) - file.text().count(QLatin1String(".txt")), 1);
        QVERIFY(file.text().endsWith(QLatin1Char('.')));

        // The window says so, and the menu goes on working.
        MenuBarView view;
        MenuBarPresenter presenter(&view, manualPage, file);
        // A presenter built on a failed read shows that sentence in the licence box.
        QCOMPARE(presenter.license_view->license_box->toPlainText(), file.text());
        // Settings are still read normally without a licence.
        presenter.readConfig(*store(QStringLiteral("missing-license")));
        QVERIFY(!presenter.getUpdateOnStartup());
    }
};

QTEST_MAIN(TestMenuBar)
#include "test_menubar.moc"
