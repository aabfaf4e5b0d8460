#pragma once

// What the main-window tests share: a finder that looks only where the test's simulated
// unit listens, a settings store of each test function's own, and an answer to the next
// modal question. Header only: the tests that use it link the GUI libraries.

#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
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

// Answers the next modal question once it is up, noting its title and text first.
inline void answerNextModal(QMessageBox::StandardButton button, QStringList& seen)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        poll->deleteLater();
        seen << box->windowTitle() << box->text();
        box->button(button)->click();
    });
    poll->start(10);
}

}  // namespace windowfixture
