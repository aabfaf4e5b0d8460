/*
 * Tests the tool bar's view and presenter together, through the view's actions and combo box and
 * the presenter's public methods and signals. Each test builds a fresh view with its presenter.
 * The presenter searches through a finder limited to chosen network addresses, and simulated units
 * are started at those addresses when a test needs real answers. Tests stand in for a successful
 * connection with setStartUpProperties and for a failed one with failedToConnect. A shared claims
 * model lets tests check how units used by other windows are shown.
 */
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "KelvraWidgets/IconProvider.h"
#include "models/UnitClaims.h"
#include "presenters/ToolBarPresenter.h"
#include "support/SimProcess.h"
#include "support/WidgetText.h"
#include "views/ToolBarView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTest>
#include <QWidgetAction>

#include <algorithm>
#include <memory>
#include <vector>

using widgettext::entries;

namespace {

// Builds a finder that searches only the given network addresses: its serial-port lister always
// returns an empty list, so no local ports are ever probed.
finder::KelvraDeviceFinder finderFor(const QStringList& discovery)
{
    finder::FinderSettings settings;
    settings.discovery_addresses = discovery;
    return finder::KelvraDeviceFinder(settings, [] { return QList<finder::SerialPortEntry>{}; });
}

// Renders an icon at a fixed 24×24 size, because QIcon has no equality of its own and the tests
// compare icons pixel by pixel.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(24, 24)).toImage();
}

// A "+" in the glyph string means stacked glyphs: "a+b" splits into two names and is drawn by
// icons::stacked, while a single name is drawn by icons::icon.
QIcon expectedIcon(const QString& glyphs, const QColor& colour)
{
    const QStringList names = glyphs.split(QLatin1Char('+'));
    return names.size() == 1 ? icons::icon(names.first(), colour) : icons::stacked(names, colour);
}

}  // namespace

// Each private slot is one test, and each one named X_data supplies the rows for X. Every test
// builds its own bar, so no state carries over between tests except the application palette.
class TestToolBar : public QObject {
    Q_OBJECT

private:
    // Where nothing answers: the bar starts empty.
    const finder::KelvraDeviceFinder m_quiet = finderFor({"127.0.0.69"});

    // The view is declared before the presenter, so it is built first and the presenter gets a
    // live view. In reverse order, the presenter is destroyed first.
    struct Bar {
        ToolBarView view;
        ToolBarPresenter presenter;
        explicit Bar(const finder::KelvraDeviceFinder& finder) : presenter(&view, finder) {}
    };

    // A bar of one of several windows.
    struct SharedBar {
        ToolBarView view;
        ToolBarPresenter presenter;
        // The claims model and the window pointer let the presenter tell its own window's claims
        // from those of other windows; the window is used only as an identity.
        SharedBar(const finder::KelvraDeviceFinder& finder, const models::UnitClaims& claims, const QObject* window)
            : presenter(&view, finder, claims, window)
        {
        }
    };

    // Relies on the combo box's model being a QStandardItemModel, which is QComboBox's default;
    // the item exposes each entry's enabled flag and tool tip.
    static QStandardItem* entryItem(ToolBarView& view, int row)
    {
        return qobject_cast<QStandardItemModel*>(view.address_box->model())->item(row);
    }

    // A bar that has found one unit and has been told it is connected.
    static void connectBar(Bar& bar, const models::SmuUnitSettings& settings = {})
    {
        // Fakes a found unit without any search, and enables connect by hand because nothing has
        // been searched. Triggering checks the button; setStartUpProperties then plays the
        // successful outcome of the connection.
        bar.view.address_box->addItem(QStringLiteral("R4417-1 (127.0.0.1)"));
        bar.view.connect_action->setEnabled(true);
        bar.view.connect_action->trigger();
        bar.presenter.setStartUpProperties(settings);
    }

    // Maps only the four checkable actions. Any other name gets a null pointer from QHash::value,
    // so callers handle search and reset themselves.
    static QAction* actionNamed(ToolBarView& view, const QString& name)
    {
        const QHash<QString, QAction*> actions{{"connect", view.connect_action},
                                               {"fan", view.fan_action},
                                               {"led", view.led_action},
                                               {"shutter", view.shutter_action}};
        return actions.value(name);
    }

private slots:
    // Expected layout: search, the address box, a separator, connect and reset, a separator, the
    // three switches, and a trailing separator, ten actions in all.
    void showsItsElementsInOrderNotConnected()
    {
        Bar bar(m_quiet);
        ToolBarView& view = bar.view;
        const QList<QAction*> actions = view.actions();
        QCOMPARE(actions.size(), 10);
        QCOMPARE(actions[0], view.search_action);
        // The box is held by a QWidgetAction. The cast guards widgetForAction, so that a plain
        // action compares as null instead.
        QCOMPARE(qobject_cast<QWidgetAction*>(actions[1]) ? view.widgetForAction(actions[1]) : nullptr,
                 static_cast<QWidget*>(view.address_box));
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3], view.connect_action);
        QCOMPARE(actions[4], view.reset_action);
        QVERIFY(actions[5]->isSeparator());
        QCOMPARE(actions[6], view.fan_action);
        QCOMPARE(actions[7], view.led_action);
        QCOMPARE(actions[8], view.shutter_action);
        QVERIFY(actions[9]->isSeparator());

        // Search and reset are one-shot commands; the other four are toggles that start unchecked.
        QVERIFY(!view.search_action->isCheckable() && !view.reset_action->isCheckable());
        for (QAction* action : {view.connect_action, view.fan_action, view.led_action, view.shutter_action}) {
            QVERIFY(action->isCheckable() && !action->isChecked());
        }
        QVERIFY(!view.address_box->isEditable());
        QCOMPARE(view.contextMenuPolicy(), Qt::PreventContextMenu);
        QCOMPARE(view.toolButtonStyle(), Qt::ToolButtonIconOnly);

        // Not connected: only searching and choosing are possible, and connecting once
        // something has been found.
        QVERIFY(view.search_action->isEnabled() && view.address_box->isEnabled());
        for (QAction* action : {view.reset_action, view.fan_action, view.led_action, view.shutter_action}) {
            QVERIFY(!action->isEnabled());
        }
    }

    // The status tips of the three switches are their unchecked wording, since a fresh bar starts
    // with every toggle off.
    void constructionTextsAndTips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("statusTip");
        QTest::newRow("search") << "search"
                                << "&Search for Source Measure Units"
                                << "Search for Source Measure Units"
                                << "Search for connected Source Measure Units over USB and Ethernet.";
        QTest::newRow("connect") << "connect"
                                 << "&Connect to the Source Measure Unit"
                                 << "Connect to the Source Measure Unit"
                                 << "Connect to the Source Measure Unit.";
        QTest::newRow("reset") << "reset"
                               << "&Reset the Source Measure Unit"
                               << "Reset the Source Measure Unit"
                               << "Reset the connected Source Measure Unit.";
        QTest::newRow("fan") << "fan"
                             << "Toggle &fan status"
                             << "Toggle fan status"
                             << "Turn the fan to automatic.";
        QTest::newRow("led") << "led"
                             << "Toggle SMU indicator &LEDs."
                             << "Toggle SMU indicator LEDs."
                             << "Turn the SMU indicator LEDs on.";
        QTest::newRow("shutter") << "shutter"
                                 << "Toggle &shutter"
                                 << "Toggle shutter"
                                 << "Turn the shutter output on.";
    }
    void constructionTextsAndTips()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, statusTip);
        Bar bar(m_quiet);
        // Search and reset are not in actionNamed's table, so they are picked here.
        QAction* action = name == "search"  ? bar.view.search_action
                          : name == "reset" ? bar.view.reset_action
                                            : actionNamed(bar.view, name);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->toolTip(), toolTip);
        QCOMPARE(action->statusTip(), statusTip);
    }

    // The glyphs column uses expectedIcon's "+" syntax: both shutter rows expect two stacked
    // glyphs.
    void checkableButtonsShowTheirState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<QString>("glyphs");
        QTest::newRow("connect checked") << "connect" << true << "Disconnect from the Source Measure Unit."
                                         << "Disconnect from the Source Measure Unit."
                                         << "mdi6.power-plug-off";
        QTest::newRow("connect unchecked") << "connect" << false << "Connect to the Source Measure Unit."
                                           << "Connect to the Source Measure Unit."
                                           << "mdi6.power-plug";
        QTest::newRow("fan checked") << "fan" << true << "Toggle &fan status"
                                     << "Turn the fan off."
                                     << "mdi6.fan";
        QTest::newRow("fan unchecked") << "fan" << false << "Toggle &fan status"
                                       << "Turn the fan to automatic."
                                       << "mdi6.fan-off";
        QTest::newRow("led checked") << "led" << true << "Toggle SMU indicator &LEDs."
                                     << "Turn the SMU indicator LEDs off."
                                     << "mdi6.led-on";
        QTest::newRow("led unchecked") << "led" << false << "Toggle SMU indicator &LEDs."
                                       << "Turn the SMU indicator LEDs on."
                                       << "mdi5.led-off";
        QTest::newRow("shutter checked") << "shutter" << true << "Turn shutter output off."
                                         << "Turn shutter output off."
                                         << "mdi6.circle-outline+mdi6.octagram-outline";
        QTest::newRow("shutter unchecked") << "shutter" << false << "Turn shutter output on."
                                           << "Turn shutter output on."
                                           << "mdi5.camera-iris+mdi6.circle-outline";
    }
    void checkableButtonsShowTheirState()
    {
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(QString, text);
        QFETCH(QString, statusTip);
        QFETCH(QString, glyphs);
        Bar bar(m_quiet);
        QAction* action = actionNamed(bar.view, name);
        // Through the other state, so that an unchecked row is a change back.
        action->setChecked(!checked);
        // Checking twice ensures the toggled handler runs on every row. Setting a toggle to the
        // state it already has would not emit toggled.
        action->setChecked(checked);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->statusTip(), statusTip);
        const QImage before = iconImage(action->icon());
        // A null image would compare equal to another null image, so this makes the next
        // comparison meaningful.
        QVERIFY(!before.isNull());
        QCOMPARE(before, iconImage(expectedIcon(glyphs, icons::defaultColour())));

        // A theme change redraws in the palette's button-text colour, by the current state.
        QPalette palette = QApplication::palette();
        // Any colour unlike the default works; it has to differ so that the icon's pixels visibly
        // change.
        palette.setColor(QPalette::ButtonText, QColor(0x12, 0x9a, 0x34));
        QApplication::setPalette(palette);
        // The palette is set first, because the presenter takes the colour at this call.
        bar.presenter.updateTheme(QStringLiteral("light"));
        QCOMPARE(bar.view.icon_colour, QColor(0x12, 0x9a, 0x34));
        QCOMPARE(iconImage(action->icon()), iconImage(expectedIcon(glyphs, QColor(0x12, 0x9a, 0x34))));
        // Confirms that the new colour really changed the rendered pixels, not just a stored
        // value.
        QVERIFY(iconImage(action->icon()) != before);
        // The non-checkable actions are redrawn too, each with its fixed glyph.
        QCOMPARE(iconImage(bar.view.search_action->icon()),
                 iconImage(icons::icon("mdi6.refresh", QColor(0x12, 0x9a, 0x34))));
        QCOMPARE(iconImage(bar.view.reset_action->icon()),
                 iconImage(icons::icon("mdi6.restart", QColor(0x12, 0x9a, 0x34))));
        // The application palette is global, so it is reset for the tests that follow.
        QApplication::setPalette(QPalette());
    }

    void entriesNameBoardAndAddress_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("addressBack");
        // Each row round-trips: entryText builds the shown entry from the board number and
        // address, and addressOf recovers the address from it.
        QTest::newRow("serial port") << 7 << "COM3"
                                     << "R4417-7 (COM3)"
                                     << "COM3";
        QTest::newRow("network") << 12 << "192.168.1.50"
                                 << "R4417-12 (192.168.1.50)"
                                 << "192.168.1.50";
        // 65535 checks that a large board number is written out in full.
        QTest::newRow("device path") << 65535 << "/dev/ttyACM0"
                                     << "R4417-65535 (/dev/ttyACM0)"
                                     << "/dev/ttyACM0";
        // The address is what follows the last "(": a name with brackets loses its start.
        QTest::newRow("brackets in the name") << 3 << "a(b)"
                                              << "R4417-3 (a(b))"
                                              << "b";
    }
    void entriesNameBoardAndAddress()
    {
        QFETCH(int, board);
        QFETCH(QString, address);
        QFETCH(QString, entry);
        QFETCH(QString, addressBack);
        // Both are static, so no bar is needed.
        QCOMPARE(ToolBarPresenter::entryText(board, address), entry);
        QCOMPARE(ToolBarPresenter::addressOf(entry), addressBack);
    }

    void searchListsTheUnitsFoundAndEnablesConnect()
    {
        // Two simulated units at distinct addresses, each reporting its own board number.
        SimProcess seven(QStringLiteral("127.0.0.60"), {"--board-number", "7"});
        SimProcess twelve(QStringLiteral("127.0.0.62"), {"--board-number", "12"});
        QVERIFY(seven.start() && twelve.start());
        const finder::KelvraDeviceFinder finder = finderFor({"127.0.0.60", "127.0.0.62"});
        Bar bar(finder);
        QVERIFY(!bar.view.connect_action->isEnabled());

        QSignalSpy searched(&bar.presenter, &ToolBarPresenter::search_finished);
        bar.view.search_action->trigger();
        // Waits for search_finished with QSignalSpy's default time-out.
        QVERIFY(searched.wait());
        QCOMPARE(entries(bar.view.address_box), (QStringList{"R4417-7 (127.0.0.60)", "R4417-12 (127.0.0.62)"}));
        // Each entry's tip names the unit by its serial number, as the status bar will.
        QCOMPARE(bar.view.address_box->itemData(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("Serial number R4417-12, at 127.0.0.62"));
        // After a search, the first entry is selected, which is what enables connect.
        QCOMPARE(bar.view.address_box->currentIndex(), 0);
        QVERIFY(bar.view.connect_action->isEnabled());

        QSignalSpy connecting(&bar.presenter, &ToolBarPresenter::connect_signal);
        bar.view.address_box->setCurrentIndex(1);
        bar.view.connect_action->trigger();
        QCOMPARE(connecting.count(), 1);
        // The signal carries only the address, taken from the chosen entry's text.
        QCOMPARE(connecting.at(0).at(0).toString(), QStringLiteral("127.0.0.62"));
        // Connecting: the button looks connected, the rest waits for the outcome.
        QVERIFY(bar.view.connect_action->isChecked());
        QCOMPARE(bar.view.connect_action->statusTip(), QStringLiteral("Disconnect from the Source Measure Unit."));
        QVERIFY(bar.view.search_action->isEnabled() && !bar.view.fan_action->isEnabled());

        // The outcome: it could not be opened, and meanwhile every unit went away.
        seven.stop();
        twelve.stop();
        // Stands in for the connection's failure. The button unchecks, and the second
        // search_finished below shows that a failure starts a new search.
        bar.presenter.failedToConnect();
        QVERIFY(!bar.view.connect_action->isChecked());
        QCOMPARE(bar.view.connect_action->statusTip(), QStringLiteral("Connect to the Source Measure Unit."));
        QVERIFY(bar.view.isEnabled() && bar.view.search_action->isEnabled() && bar.view.address_box->isEnabled());
        QVERIFY(searched.wait());
        // Both units have stopped, so the new search finds nothing and connect has no entry to act
        // on.
        QCOMPARE(entries(bar.view.address_box), QStringList());
        QVERIFY(!bar.view.connect_action->isEnabled());
    }

    // Units that answer the discovery datagram but never a command: each probe lasts its
    // whole time-out. A window closed meanwhile does not sit through the probes left.
    void closingDuringASearchOfSilentUnitsLeavesTheRestUnprobed()
    {
        QStringList addresses;
        std::vector<std::unique_ptr<SimProcess>> silent;
        // Six silent simulated units on consecutive addresses, all in the finder's discovery list.
        for (int n = 72; n < 78; ++n) {
            addresses << QStringLiteral("127.0.0.%1").arg(n);
            silent.push_back(std::make_unique<SimProcess>(addresses.last(), QStringList{"--silent"}));
            QVERIFY(silent.back()->start());
        }
        // Counts the units that logged at least one command, that is, those a probe has reached.
        const auto probed = [&silent] {
            return std::count_if(silent.cbegin(), silent.cend(),
                                 [](const std::unique_ptr<SimProcess>& sim) { return !sim->commandLog().isEmpty(); });
        };
        const finder::KelvraDeviceFinder finder = finderFor(addresses);
        {
            // The inner scope destroys the bar, and with it the presenter, while the search is
            // still probing.
            Bar bar(finder);
            bar.view.search_action->trigger();
            // Waits up to ten seconds for the first probe to begin.
            QTRY_VERIFY_WITH_TIMEOUT(probed() > 0, 10000);
        }
        // The probe under way when the bar went, and at most one that began meanwhile.
        QVERIFY2(probed() <= 2, qPrintable(QString::number(probed())));
    }

    // The search runs on a worker: meanwhile the list says so, connect has nothing to act on,
    // and a second search is ignored; the unit hears one search's exchanges only.
    void searchRunsBesideTheBarAndASecondOneIsIgnored()
    {
        // The simulator's "--late" option makes it slow to answer, which keeps the search running
        // long enough to act during it.
        SimProcess late(QStringLiteral("127.0.0.210"), {"--board-number", "7", "--late", "300"});
        QVERIFY(late.start());
        const finder::KelvraDeviceFinder finder = finderFor({"127.0.0.210"});
        Bar bar(finder);
        // A stale entry, enabled by hand, so the test can see the search clear it.
        bar.view.address_box->addItem(QStringLiteral("R4417-3 (127.0.0.3)"));
        bar.view.connect_action->setEnabled(true);
        QSignalSpy searched(&bar.presenter, &ToolBarPresenter::search_finished);
        QSignalSpy connecting(&bar.presenter, &ToolBarPresenter::connect_signal);

        bar.view.search_action->trigger();
        // The trigger returns at once, with the search still running.
        QVERIFY(bar.presenter.searching());
        QCOMPARE(entries(bar.view.address_box), QStringList());
        QCOMPARE(bar.view.address_box->placeholderText(), ToolBarPresenter::searchingText());
        QVERIFY(!bar.view.connect_action->isEnabled());
        // QAction::trigger does nothing on a disabled action, so no connect_signal is emitted.
        bar.view.connect_action->trigger();
        QCOMPARE(connecting.count(), 0);
        // The unit is answering its first question, slowly: the search is under way.
        QVERIFY(late.waitForCommandCount(1));
        QVERIFY(bar.presenter.searching());
        // Both ways of starting a second search are tried: the button and the presenter's method.
        bar.view.search_action->trigger();
        bar.presenter.findDevices();

        // Ten seconds, because the slow unit delays each answer.
        QVERIFY(searched.wait(10000));
        QCOMPARE(entries(bar.view.address_box), QStringList{"R4417-7 (127.0.0.210)"});
        QCOMPARE(bar.view.address_box->currentIndex(), 0);
        QVERIFY(bar.view.connect_action->isEnabled());
        QVERIFY(!bar.presenter.searching());
        // Serial number twice and the product, each once: no second search ran.
        QCOMPARE(late.commandLog(), (QStringList{"serial", "serial", "product id"}));
        // A single search_finished confirms that the ignored requests queued nothing.
        QCOMPARE(searched.count(), 1);
    }

    void startUpPropertiesAreShownWithoutSignals_data()
    {
        QTest::addColumn<bool>("fanMode");
        QTest::addColumn<bool>("darkMode");
        QTest::addColumn<bool>("shutter");
        QTest::addColumn<QStringList>("tips");
        // darkMode drives the LED toggle inversely: dark means LEDs off, so the LED button is
        // checked only when darkMode is false.
        QTest::newRow("fan off, dark, shutter off")
            << false << true << false
            << QStringList{"Turn the fan to automatic.", "Turn the SMU indicator LEDs on.",
                           "Turn the shutter output on."};
        QTest::newRow("fan on, lit, shutter on")
            << true << false << true
            << QStringList{"Turn the fan off.", "Turn the SMU indicator LEDs off.", "Turn shutter output off."};
    }
    void startUpPropertiesAreShownWithoutSignals()
    {
        QFETCH(bool, fanMode);
        QFETCH(bool, darkMode);
        QFETCH(bool, shutter);
        QFETCH(QStringList, tips);
        Bar bar(m_quiet);
        // The spies are attached before the start-up state is applied. Any signal caused by
        // setting the toggles from code would be counted.
        QSignalSpy fan(&bar.presenter, &ToolBarPresenter::fan_signal);
        QSignalSpy led(&bar.presenter, &ToolBarPresenter::led_signal);
        QSignalSpy shutterSpy(&bar.presenter, &ToolBarPresenter::shutter_signal);
        // The settings are given in the order fan mode, dark mode, shutter, as this file
        // constructs them.
        connectBar(bar, models::SmuUnitSettings{fanMode, darkMode, shutter});
        QCOMPARE(bar.view.fan_action->isChecked(), fanMode);
        QCOMPARE(bar.view.led_action->isChecked(), !darkMode);
        QCOMPARE(bar.view.shutter_action->isChecked(), shutter);
        QCOMPARE((QStringList{bar.view.fan_action->statusTip(), bar.view.led_action->statusTip(),
                              bar.view.shutter_action->statusTip()}),
                 tips);
        // Start-up state reaches the buttons without being echoed back to the unit as commands.
        QCOMPARE(fan.count() + led.count() + shutterSpy.count(), 0);
        // Connected: the switches and reset usable, searching not.
        QVERIFY(bar.view.isEnabled());
        for (QAction* action :
             {bar.view.reset_action, bar.view.fan_action, bar.view.led_action, bar.view.shutter_action}) {
            QVERIFY(action->isEnabled());
        }
        QVERIFY(!bar.view.search_action->isEnabled() && !bar.view.address_box->isEnabled());
        QVERIFY(bar.view.connect_action->isEnabled() && bar.view.connect_action->isChecked());
    }

    void userClicksAreSignalledWithTheNewState()
    {
        Bar bar(m_quiet);
        // Starts with the fan off, the LEDs off (dark) and the shutter off, so each first click
        // turns something on.
        connectBar(bar, models::SmuUnitSettings{false, true, false});
        QSignalSpy fan(&bar.presenter, &ToolBarPresenter::fan_signal);
        QSignalSpy led(&bar.presenter, &ToolBarPresenter::led_signal);
        QSignalSpy shutter(&bar.presenter, &ToolBarPresenter::shutter_signal);
        bar.view.fan_action->trigger();
        bar.view.led_action->trigger();
        bar.view.shutter_action->trigger();
        // The shutter is clicked twice: on, then off. The second signal therefore carries false.
        bar.view.shutter_action->trigger();
        QCOMPARE(fan.count(), 1);
        QCOMPARE(fan.at(0).at(0).toBool(), true);
        QCOMPARE(led.count(), 1);
        QCOMPARE(led.at(0).at(0).toBool(), true);
        QCOMPARE(shutter.count(), 2);
        QCOMPARE(shutter.at(1).at(0).toBool(), false);
        // The status tip follows the user's click just as it follows start-up state.
        QCOMPARE(bar.view.led_action->statusTip(), QStringLiteral("Turn the SMU indicator LEDs off."));
    }

    void uncheckingConnectDisconnectsOnceWithoutSearching()
    {
        SimProcess unit(QStringLiteral("127.0.0.60"), {"--board-number", "7"});
        QVERIFY(unit.start());
        const finder::KelvraDeviceFinder finder = finderFor({"127.0.0.60"});
        Bar bar(finder);
        QSignalSpy searched(&bar.presenter, &ToolBarPresenter::search_finished);
        // A real search, so that the list holds a found unit rather than a faked entry.
        bar.presenter.findDevices();
        QVERIFY(searched.wait());
        bar.view.connect_action->trigger();
        bar.presenter.setStartUpProperties({});
        // The log is cleared so that only commands sent after the disconnect can show up.
        unit.clearCommandLog();

        QSignalSpy disconnecting(&bar.presenter, &ToolBarPresenter::disconnect_signal);
        // Unchecking the connected button is the disconnect path.
        bar.view.connect_action->trigger();
        QCOMPARE(disconnecting.count(), 1);
        QVERIFY(!bar.view.connect_action->isChecked());
        QVERIFY(bar.view.search_action->isEnabled() && bar.view.address_box->isEnabled());
        QVERIFY(!bar.view.reset_action->isEnabled() && !bar.view.fan_action->isEnabled());
        // The list is kept as it was, and no new search runs on a user disconnect.
        QCOMPARE(entries(bar.view.address_box), QStringList{"R4417-7 (127.0.0.60)"});
        QVERIFY(bar.view.connect_action->isEnabled());
        // The presenter itself sends the unit nothing; disconnecting is left to whoever handles
        // disconnect_signal.
        QVERIFY(unit.commandLog().isEmpty());
    }

    void programDisconnectShowsTheDisconnectedStateAndSignals()
    {
        Bar bar(m_quiet);
        connectBar(bar);
        QSignalSpy disconnecting(&bar.presenter, &ToolBarPresenter::disconnect_signal);
        // A disconnect requested from code is signalled, unlike start-up state, and ends in the
        // same disconnected look as a click.
        bar.presenter.disconnectFromSmu();
        QCOMPARE(disconnecting.count(), 1);
        QVERIFY(!bar.view.connect_action->isChecked());
        QVERIFY(bar.view.search_action->isEnabled() && !bar.view.shutter_action->isEnabled());
    }

    void resetDisablesTheBarUntilItsOutcome_data()
    {
        // The two outcomes a reset can have: the unit reopens, or it cannot be reopened.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("unit reopened") << "reopened";
        QTest::newRow("reopening failed") << "not reopened";
    }
    void resetDisablesTheBarUntilItsOutcome()
    {
        QFETCH(QString, outcome);
        Bar bar(m_quiet);
        connectBar(bar);
        QSignalSpy resetting(&bar.presenter, &ToolBarPresenter::reset_signal);
        bar.view.reset_action->trigger();
        QCOMPARE(resetting.count(), 1);
        // The whole view is disabled while the reset is pending, not only its actions.
        QVERIFY(!bar.view.isEnabled());
        if (outcome == "reopened") {
            // A reopened unit is reported the same way as a new connection: by its start-up
            // properties.
            bar.presenter.setStartUpProperties({});
            QVERIFY(bar.view.connect_action->isChecked() && bar.view.fan_action->isEnabled());
        } else {
            bar.presenter.failedToConnect();
            QVERIFY(!bar.view.connect_action->isChecked() && bar.view.search_action->isEnabled());
        }
        // Either outcome re-enables the view.
        QVERIFY(bar.view.isEnabled());
    }

    // The status bar took the tip when the pointer entered the button; after a click the
    // pointer is still there, and the tip must follow the new state at once.
    void aClickShowsTheNewStatusTipAtOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("connect") << "connect"
                                 << "Disconnect from the Source Measure Unit."
                                 << "Connect to the Source Measure Unit.";
        QTest::newRow("fan") << "fan"
                             << "Turn the fan to automatic."
                             << "Turn the fan off.";
        QTest::newRow("led") << "led"
                             << "Turn the SMU indicator LEDs on."
                             << "Turn the SMU indicator LEDs off.";
        QTest::newRow("shutter") << "shutter"
                                 << "Turn the shutter output on."
                                 << "Turn shutter output off.";
    }
    void aClickShowsTheNewStatusTipAtOnce()
    {
        QFETCH(QString, action);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // A real main window is needed because status tips go to its status bar; calling
        // statusBar() creates one.
        QMainWindow window;
        Bar bar(m_quiet);
        window.addToolBar(&bar.view);
        window.statusBar();
        // With every switch off and connect checked, the "before" tips in the data are exactly
        // those for this state.
        connectBar(bar, models::SmuUnitSettings{false, true, false});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* button = bar.view.widgetForAction(actionNamed(bar.view, action));
        QVERIFY(button != nullptr);
        QTest::mouseMove(button);
        // Mouse events are delivered asynchronously, so the QTRY forms wait for the hover and the
        // tip.
        QTRY_VERIFY(button->underMouse());
        QTRY_COMPARE(window.statusBar()->currentMessage(), before);
        QTest::mouseClick(button, Qt::LeftButton);
        // No QTRY here: the new tip has to be there as soon as the click returns.
        QCOMPARE(window.statusBar()->currentMessage(), after);
        // Takes the view out of the window's layout before the locals are destroyed.
        window.removeToolBar(&bar.view);
    }

    // A unit another window uses stays listed under its usual entry, but cannot be chosen
    // (by mouse or keys) nor connected; the bar's own window's claim changes nothing.
    void aUnitAnotherWindowUsesIsListedButNotOffered()
    {
        models::UnitClaims claims;
        // Plain QObjects serve only as window identities for the claims model.
        const QObject window;
        const QObject otherWindow;
        SharedBar bar(m_quiet, claims, &window);
        QComboBox* box = bar.view.address_box;
        box->addItems({QStringLiteral("R4417-7 (127.0.0.60)"), QStringLiteral("R4417-12 (127.0.0.62)")});
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(bar.view.connect_action->isEnabled());
        // listedName gives the name part of the entry that holds an address.
        QCOMPARE(bar.presenter.listedName(QStringLiteral("127.0.0.62")), QStringLiteral("R4417-12"));

        // The other window's claim succeeds, and at once disables that entry in this bar.
        QVERIFY(claims.claim(QStringLiteral("127.0.0.60"), &otherWindow));
        QCOMPARE(entries(box), (QStringList{"R4417-7 (127.0.0.60)", "R4417-12 (127.0.0.62)"}));
        QVERIFY(!entryItem(bar.view, 0)->isEnabled());
        QCOMPARE(entryItem(bar.view, 0)->toolTip(), QStringLiteral("In use in another window"));
        QVERIFY(entryItem(bar.view, 1)->isEnabled());
        QVERIFY(entryItem(bar.view, 1)->toolTip().isEmpty());
        // The choice moved to the free unit, and the keys do not bring it back.
        QCOMPARE(box->currentIndex(), 1);
        // Key Up would go to row 0, but a disabled entry cannot be selected, so the choice stays
        // on row 1.
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(bar.view.connect_action->isEnabled());

        // Every unit in use: nothing to connect.
        QVERIFY(claims.claim(QStringLiteral("127.0.0.62"), &otherWindow));
        // With every entry disabled, connect has nothing left to offer.
        QVERIFY(!bar.view.connect_action->isEnabled());
        QSignalSpy connecting(&bar.presenter, &ToolBarPresenter::connect_signal);
        bar.view.connect_action->trigger();
        QCOMPARE(connecting.count(), 0);

        // Let go: offered again.
        claims.release(QStringLiteral("127.0.0.62"), &otherWindow);
        QVERIFY(entryItem(bar.view, 1)->isEnabled() && entryItem(bar.view, 1)->toolTip().isEmpty());
        QVERIFY(bar.view.connect_action->isEnabled());
        // This window's own claim is not "another window".
        QVERIFY(claims.claim(QStringLiteral("127.0.0.62"), &window));
        QVERIFY(entryItem(bar.view, 1)->isEnabled());
        // The connect goes ahead because the claim on this unit belongs to this bar's own window.
        bar.view.connect_action->trigger();
        QCOMPARE(connecting.count(), 1);
        QCOMPARE(connecting.at(0).at(0).toString(), QStringLiteral("127.0.0.62"));
        bar.presenter.setStartUpProperties({});
        // Connected, the button stays usable for disconnecting whatever the others do.
        claims.release(QStringLiteral("127.0.0.60"), &otherWindow);
        QVERIFY(claims.claim(QStringLiteral("127.0.0.60"), &otherWindow));
        QVERIFY(bar.view.connect_action->isEnabled() && bar.view.connect_action->isChecked());
    }

    void connectWithNothingSelectedDoesNotClaimAConnection()
    {
        Bar bar(m_quiet);
        QSignalSpy connecting(&bar.presenter, &ToolBarPresenter::connect_signal);
        // Enabled by hand while the list is empty, so there is no current entry to connect to.
        bar.view.connect_action->setEnabled(true);
        bar.view.connect_action->trigger();
        QCOMPARE(connecting.count(), 0);
        // With nothing to connect to, the toggle is left unchecked.
        QVERIFY(!bar.view.connect_action->isChecked());
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestToolBar)
#include "test_toolbar.moc"
