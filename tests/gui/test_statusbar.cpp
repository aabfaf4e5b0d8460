/*
 * Exercises StatusBarView alone or inside a QMainWindow: its placeholder texts and the
 * left-to-right order of its permanent widgets, the unit details and logging state it is given,
 * and its update notices. Error and up-to-date notices are transient, cleared by a single-shot
 * child timer named update_clear_timer whose delay the constructor can shorten, while a
 * newer-version notice is a lasting link. LinkCatcher takes the browser's place for https links,
 * so a click on that link can be checked.
 */
#include "util/Defaults.h"
#include "views/SBSeparator.h"
#include "views/StatusBarView.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Receives the links the desktop would open in the browser.
class LinkCatcher : public QObject {
    Q_OBJECT

public:
    // Every URL handed to the handler, in order of arrival.
    QList<QUrl> opened;

public slots:
    // Must be a slot: QDesktopServices calls the handler by the name open, with the URL as its
    // argument.
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

class TestStatusBar : public QObject {
    Q_OBJECT

private slots:
    void startsWithPlaceholdersInOrderAtTheRight()
    {
        QMainWindow window;
        auto* bar = new StatusBarView(&window);
        window.setStatusBar(bar);
        // The bar is shown in a wide window so the layout gives each widget its real x position
        // before the order is checked.
        window.resize(1200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(bar->update_label->text(), QString());
        QCOMPARE(bar->logging_label->text(), QStringLiteral("Logging: Disabled"));
        QCOMPARE(bar->serial_label->text(), QStringLiteral("Serial number:"));
        QCOMPARE(bar->serial_number->text(), QStringLiteral("-"));
        QCOMPARE(bar->hardware_label->text(), QStringLiteral("Hardware:"));
        QCOMPARE(bar->hardware_version->text(), QStringLiteral("-.-.-"));
        QCOMPARE(bar->firmware_label->text(), QStringLiteral("Firmware:"));
        QCOMPARE(bar->firmware_version->text(), QStringLiteral("-.-.-"));
        QCOMPARE(bar->mac_address_label->text(), QStringLiteral("MAC address:"));
        // With no value set, the input mask shows its blank character in each hex place, giving
        // the dashed placeholder.
        QCOMPARE(bar->mac_address_line->displayText(), QStringLiteral("--:--:--:--:--:--"));
        QVERIFY(bar->mac_address_line->isReadOnly());
        QCOMPARE(bar->mac_address_line->inputMask(), QStringLiteral("HH:HH:HH:HH:HH:HH;-"));
        QCOMPARE(bar->mac_address_line->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        QCOMPARE(bar->mac_address_line->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

        const QList<SBSeparator*> separators = bar->findChildren<SBSeparator*>();
        QCOMPARE(separators.size(), 5);
        QList<QWidget*> expected{bar->update_label, separators[0],          bar->logging_label,
                                 separators[1],     bar->serial_label,      bar->serial_number,
                                 separators[2],     bar->hardware_label,    bar->hardware_version,
                                 separators[3],     bar->firmware_label,    bar->firmware_version,
                                 separators[4],     bar->mac_address_label, bar->mac_address_line};
        QList<QWidget*> byPosition = expected;
        // Sorting by x leaves the list unchanged only if the layout places the widgets in the
        // expected order; stable_sort also keeps ties in that order.
        std::stable_sort(byPosition.begin(), byPosition.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        // Separators are found in creation order, which is their order on the bar.
        QCOMPARE(byPosition, expected);
        // The MAC field ending within 40 pixels of the right edge shows the group sits at the
        // right of the bar.
        QVERIFY(bar->mac_address_line->geometry().right() > bar->width() - 40);
        for (SBSeparator* separator : separators) {
            QCOMPARE(separator->frameShape(), QFrame::VLine);
            // findChildren also matches subclasses; the class name check requires each one to be
            // an SBSeparator itself.
            QCOMPARE(QString::fromLatin1(separator->metaObject()->className()), QStringLiteral("SBSeparator"));
        }
    }

    void showsTheConnectedUnitAsItReportsItself()
    {
        StatusBarView bar;
        // The values go in as hardware version, firmware version, MAC address and serial number,
        // as the checks below show.
        bar.updatePermanentWidgets({"1.2.0", "2.4.1", "00:1A:2B:3C:4D:5E", "R4417-1234"});
        QCOMPARE(bar.serial_number->text(), QStringLiteral("R4417-1234"));
        QCOMPARE(bar.hardware_version->text(), QStringLiteral("1.2.0"));
        QCOMPARE(bar.firmware_version->text(), QStringLiteral("2.4.1"));
        QCOMPARE(bar.mac_address_line->text(), QStringLiteral("00:1A:2B:3C:4D:5E"));
        // With only three values the serial is not checked; the other fields take the new values,
        // and the MAC text comes back in the lowercase it was given.
        bar.updatePermanentWidgets({"1.3.0", "2.5.0", "02:4b:00:00:04:d2"});
        QCOMPARE(bar.firmware_version->text(), QStringLiteral("2.5.0"));
        QCOMPARE(bar.mac_address_line->text(), QStringLiteral("02:4b:00:00:04:d2"));
    }

    void loggingState()
    {
        StatusBarView bar;
        bar.setLoggingStatus(true);
        QCOMPARE(bar.logging_label->text(), QStringLiteral("Logging: Enabled"));
        bar.setLoggingStatus(false);
        QCOMPARE(bar.logging_label->text(), QStringLiteral("Logging: Disabled"));
    }

    void transientResultsClearAfterTenSeconds()
    {
        StatusBarView bar;
        auto* timer = bar.findChild<QTimer*>(QStringLiteral("update_clear_timer"));
        QVERIFY(timer);
        QVERIFY(!timer->isActive());
        bar.updateError();
        QCOMPARE(bar.update_label->text(), QStringLiteral("Error checking for updates."));
        // By default the notice is cleared by a single firing ten seconds later.
        QVERIFY(timer->isActive() && timer->isSingleShot());
        QCOMPARE(timer->interval(), 10000);
    }

    void eachTransientResultGetsItsOwnTime_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("error, then up to date") << "error"
                                                << "none";
        QTest::newRow("up to date, then error") << "none"
                                                << "error";
    }
    void eachTransientResultGetsItsOwnTime()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // A 150 ms delay keeps the test short; each wait below allows up to two seconds.
        StatusBarView bar(nullptr, 150ms);
        auto* timer = bar.findChild<QTimer*>(QStringLiteral("update_clear_timer"));
        const auto show = [&bar](const QString& which) {
            which == "error" ? bar.updateError() : bar.noUpdateAvailable();
        };
        const QHash<QString, QString> texts{{"error", "Error checking for updates."},
                                            {"none", "Software is up to date."}};

        QSignalSpy cleared(timer, &QTimer::timeout);
        show(first);
        QCOMPARE(bar.update_label->text(), texts[first]);
        QVERIFY(cleared.wait(2000));
        QCOMPARE(bar.update_label->text(), QString());

        show(second);
        QCOMPARE(bar.update_label->text(), texts[second]);
        QVERIFY(timer->isActive());
        QVERIFY(cleared.wait(2000));
        // Two timeouts in all: the second notice started the timer again after the first had fired
        // and cleared the label.
        QCOMPARE(cleared.count(), 2);
        QCOMPARE(bar.update_label->text(), QString());
    }

    void newerVersionIsALinkThatStaysAndOpensTheDownloadPage()
    {
        QMainWindow window;
        auto* bar = new StatusBarView(&window, 150ms, QStringLiteral("https://example.invalid/download?a=1&b=2"));
        window.setStatusBar(bar);
        window.resize(1200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* timer = bar->findChild<QTimer*>(QStringLiteral("update_clear_timer"));

        // A transient result just before must not take the link with it.
        bar->updateError();
        bar->updateAvailable(QStringLiteral("2.1.0"));
        // Showing the link stops the timer that the error had started, so the link is not cleared.
        QVERIFY(!timer->isActive());
        QLabel* label = bar->update_label;
        QCOMPARE(label->textFormat(), Qt::RichText);
        QVERIFY(label->openExternalLinks());
        QVERIFY(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
        QTextDocument document;
        document.setHtml(label->text());
        QCOMPARE(document.toPlainText(), QStringLiteral("Version 2.1.0 available."));
        // The ampersand of the URL is escaped in the href, while the visible text is the version
        // sentence alone.
        QVERIFY(label->text().contains(QStringLiteral("href=\"https://example.invalid/download?a=1&amp;b=2\"")));

        LinkCatcher catcher;
        // Routing https to the catcher lets the click be observed without a browser opening.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QApplication::processEvents();
        QTest::mouseClick(label, Qt::LeftButton, {}, label->contentsRect().center());
        // Removed before any comparison, because a failing QCOMPARE returns at once and would
        // leave the handler pointing at the destroyed catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/download?a=1&b=2"))});

        // A later transient result replaces the link as usual.
        bar->noUpdateAvailable();
        QCOMPARE(label->text(), QStringLiteral("Software is up to date."));
    }

    void versionTextIsShownAsText()
    {
        StatusBarView bar;
        bar.updateAvailable(QStringLiteral("<b>9</b>"));
        QTextDocument document;
        document.setHtml(bar.update_label->text());
        // The version is escaped, so its tags show as literal text, not as bold markup.
        QCOMPARE(document.toPlainText(), QStringLiteral("Version <b>9</b> available."));
        // With no URL passed to the constructor, the link leads to util::Defaults::DOWNLOAD_PAGE.
        QVERIFY(bar.update_label->text().contains(QString::fromLatin1(util::Defaults::DOWNLOAD_PAGE)));
    }

    void messageStaysUntilAStatusTipTakesItsPlace()
    {
        QMainWindow window;
        auto* bar = new StatusBarView(&window);
        window.setStatusBar(bar);
        QAction action(QStringLiteral("Save"), &window);
        action.setStatusTip(QStringLiteral("Save the data."));
        bar->showMessage(QStringLiteral("No data to save"));
        QCOMPARE(bar->currentMessage(), QStringLiteral("No data to save"));
        // showStatusText sends the action's status tip to the window, whose status bar shows it in
        // place of the message that was shown with no timeout.
        action.showStatusText(&window);
        QCOMPARE(bar->currentMessage(), QStringLiteral("Save the data."));
    }
};

QTEST_MAIN(TestStatusBar)
#include "test_statusbar.moc"
