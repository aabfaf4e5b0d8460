#pragma once

#include "gui/UpdateChecker.h"

#include <QObject>

class StatusBarView;
class UpdateDownload;

// The main window's update check, run without holding up the window: the download is
// driven by the event loop, and the result goes to the status bar when it comes, with the
// same log lines, texts, time-outs and bounds as the blocking check. A check asked for
// while one runs is ignored. GUI thread only; deleting it abandons a running check.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    // The status bar must outlive this object.
    UpdateCheck(UpdateChecker checker, StatusBarView& status_bar, QObject* parent = nullptr);

    // Starts a check; false, and nothing started, while one is under way.
    bool start();
    bool isRunning() const { return m_download != nullptr; }

signals:
    // The status bar shows the result.
    void finished(const UpdateChecker::Result& result);

private:
    void downloaded(const QByteArray& body, const QString& error);

    const UpdateChecker m_checker;
    StatusBarView& m_statusBar;
    UpdateDownload* m_download = nullptr;
};
