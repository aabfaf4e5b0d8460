#pragma once

#include "gui/MainWindow.h"
#include "models/UnitClaims.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <vector>

class QSettings;

namespace finder {
class KelvraDeviceFinder;
}

// The program's main windows, created by main() and by each window's File > New Window:
// the composition root above MainWindow. It hands every window the one settings store,
// the one finder and the one set of unit claims, so that no unit is used by two windows.
//
// Every window starts from the stored settings, and only the window that closes last writes
// them. The theme belongs to the whole program: a window that changes it has the others
// follow, and a new window takes the one shown. A window is deleted once it has closed; the
// program ends, as Qt ends it, when the last one has. GUI thread only.
class WindowSet : public QObject {
    Q_OBJECT

public:
    // The store and the finder must outlive the set.
    WindowSet(QSettings& settings, const finder::KelvraDeviceFinder& finder, QObject* parent = nullptr);
    // Deletes the windows still there: each lets its unit go as a window does that goes
    // without being closed.
    ~WindowSet() override;
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    // Builds and shows another window, which starts a search of its own. A failure to build
    // it is thrown to the caller (File > New Window hands it to the unhandled-error report).
    MainWindow* openWindow();
    // The windows not yet closed, oldest first.
    QList<MainWindow*> windows() const;
    const models::UnitClaims& claims() const { return m_claims; }

    // Where the windows send failures nothing else handles; also those of a window that
    // could not be built from File > New Window.
    void setUnhandledReporter(MainWindow::UnhandledReporter reporter);

    // SIGINT, SIGTERM, SIGHUP: every window closes as its user's close does, without asking,
    // switching its own unit off.
    void closeAllWithoutAsking();

signals:
    void window_opened(MainWindow* window);

private:
    void openRequested();
    bool closingLast(const MainWindow* closing) const;

    QSettings& m_settings;
    const finder::KelvraDeviceFinder& m_finder;
    models::UnitClaims m_claims;
    // Null once a window has gone.
    std::vector<QPointer<MainWindow>> m_windows;
    MainWindow::UnhandledReporter m_reportUnhandled;
};
