#include "gui/WindowSet.h"

#include "util/LogTraceback.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcWindowSet, "gui.WindowSet")

WindowSet::WindowSet(QSettings& settings, const finder::KelvraDeviceFinder& finder, QObject* parent)
    : QObject(parent), m_settings(settings), m_finder(finder)
{
}

WindowSet::~WindowSet()
{
    // Closed windows may still wait for their deferred deletion; the others were never
    // closed (a quit from elsewhere). Either way they go before the claims they use.
    for (const QPointer<MainWindow>& window : m_windows) {
        delete window.data();
    }
}

MainWindow* WindowSet::openWindow()
{
    const QList<MainWindow*> others = windows();
    auto* window = new MainWindow(m_settings, m_finder, m_claims);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!others.isEmpty()) {
        // The theme is the program's: the stored one may be older than what is shown.
        window->followTheme(others.first()->theme());
    }
    window->setUnhandledReporter(m_reportUnhandled);
    window->setLastWindowCheck([this, window] { return closingLast(window); });
    connect(window, &MainWindow::new_window_requested, this, &WindowSet::openRequested);
    connect(window, &MainWindow::theme_changed, this, [this, window](const QString& theme) {
        for (MainWindow* other : windows()) {
            if (other != window) {
                other->followTheme(theme);
            }
        }
    });
    m_windows.emplace_back(window);
    qCInfo(lcWindowSet) << "Window" << m_windows.size() << "opened";
    emit window_opened(window);
    return window;
}

QList<MainWindow*> WindowSet::windows() const
{
    QList<MainWindow*> open;
    for (const QPointer<MainWindow>& window : m_windows) {
        // A closed window is hidden until its deferred deletion.
        if (window && window->isVisible()) {
            open << window.data();
        }
    }
    return open;
}

void WindowSet::setUnhandledReporter(MainWindow::UnhandledReporter reporter)
{
    m_reportUnhandled = std::move(reporter);
    for (const QPointer<MainWindow>& window : m_windows) {
        if (window) {
            window->setUnhandledReporter(m_reportUnhandled);
        }
    }
}

void WindowSet::closeAllWithoutAsking()
{
    // A window's close may run the event loop (its question, the switch-off): the list is
    // taken first, and a window gone meanwhile is skipped.
    std::vector<QPointer<MainWindow>> open;
    for (MainWindow* window : windows()) {
        open.emplace_back(window);
    }
    for (const QPointer<MainWindow>& window : open) {
        if (window) {
            window->closeWithoutAsking();
        }
    }
}

void WindowSet::openRequested()
{
    try {
        openWindow();
    } catch (...) {
        // Unwinding through the menu's signal would cross Qt's frames: reported here, and
        // the windows already open go on.
        const std::exception_ptr failure = std::current_exception();
        if (m_reportUnhandled) {
            m_reportUnhandled(failure);
            return;
        }
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& caught) {
            util::logTraceback(lcWindowSet(), caught);
        } catch (...) {
            qCCritical(lcWindowSet) << "An unknown failure while opening a window";
        }
    }
}

bool WindowSet::closingLast(const MainWindow* closing) const
{
    const QList<MainWindow*> open = windows();
    return std::none_of(open.begin(), open.end(), [closing](const MainWindow* window) { return window != closing; });
}
