#pragma once

// What the main-window tests share: a finder that looks only where the test's simulated
// unit listens, a settings store of each test function's own, and an answer to the next
// modal question; WindowFixture puts the three together. Header only: the tests that use
// it link the GUI libraries.

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "gui/MainWindow.h"
#include "presenters/ToolBarPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace windowfixture {

// Discovery at the given loopback addresses only, and no serial ports.
inline finder::KelvraDeviceFinder finderFor(const QStringList& discovery)
{
    finder::FinderSettings settings;
    settings.discovery_addresses = discovery;
    return finder::KelvraDeviceFinder(settings, [] { return QList<finder::SerialPortEntry>{}; });
}

// Waits until the bar's running search (if any) has filled its list.
inline bool searchEnded(const ToolBarPresenter& bar, int timeoutMs = 10000)
{
    if (!bar.searching()) {
        return true;
    }
    QSignalSpy ended(&bar, &ToolBarPresenter::search_finished);
    return ended.wait(timeoutMs);
}

// An empty store in `dir`, named after the running test function.
inline std::unique_ptr<QSettings> freshSettings(const QTemporaryDir& dir)
{
    auto settings = std::make_unique<QSettings>(
        dir.filePath(QStringLiteral("settings-%1.ini").arg(QString::fromLatin1(QTest::currentTestFunction()))),
        QSettings::IniFormat);
    settings->clear();
    return settings;
}

// Answers the next modal question once it is up; `before` sees it first.
inline void answerNextModal(QMessageBox::StandardButton button, std::function<void(QMessageBox&)> before)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, before = std::move(before)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        poll->deleteLater();
        if (before) {
            before(*box);
        }
        box->button(button)->click();
    });
    poll->start(10);
}

// Answers the next modal question once it is up, noting its title and text first.
inline void answerNextModal(QMessageBox::StandardButton button, QStringList& seen)
{
    answerNextModal(button, [&seen](QMessageBox& box) { seen << box.windowTitle() << box.text(); });
}

}  // namespace windowfixture

// A main window's surroundings for a test: a settings store of each test function's own
// (call init() from the test's init()) and a finder that searches only the given loopback
// addresses, where by default nothing answers, and no serial port.
class WindowFixture {
public:
    explicit WindowFixture(const QStringList& discovery = {QStringLiteral("127.0.0.69")})
        : m_finder(windowfixture::finderFor(discovery))
    {
    }

    void init() { m_settings = windowfixture::freshSettings(m_dir); }
    QSettings& settings() { return *m_settings; }
    // A value the main window keeps in its own group.
    QVariant stored(const QString& key) const { return m_settings->value(QStringLiteral("gui.MainWindow/") + key); }

    // A new window over the store; `beforeWindow` first sets up what the window must find
    // when it starts (stored values, say).
    std::unique_ptr<MainWindow> makeWindow(const std::function<void(QSettings&)>& beforeWindow = {})
    {
        if (beforeWindow) {
            beforeWindow(*m_settings);
        }
        return std::make_unique<MainWindow>(*m_settings, m_finder);
    }

private:
    QTemporaryDir m_dir;
    finder::KelvraDeviceFinder m_finder;
    std::unique_ptr<QSettings> m_settings;
};
