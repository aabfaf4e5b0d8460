/*
 * Runs one update check at a time without blocking: start asks the checker for a download and
 * listens for its done, and downloaded turns the answer into a result for the status bar and for
 * finished.
 */
#include "gui/UpdateCheck.h"

#include "gui/UpdateDownload.h"
#include "gui/UpdateFetchError.h"

UpdateCheck::UpdateCheck(UpdateChecker checker, StatusBarView& status_bar, QObject* parent)
    : QObject(parent), m_checker(std::move(checker)), m_statusBar(status_bar)
{
}

bool UpdateCheck::start()
{
    // m_download also serves as the busy flag, and only downloaded clears it.
    if (m_download != nullptr) {
        return false;
    }
    m_download = m_checker.start(this);
    connect(m_download, &UpdateDownload::done, this, &UpdateCheck::downloaded);
    return true;
}

void UpdateCheck::downloaded(const QByteArray& body, const QString& error)
{
    m_download->deleteLater();
    m_download = nullptr;
    const UpdateChecker::Result result =
        error.isEmpty() ? m_checker.conclude(body) : UpdateChecker::failed(UpdateFetchError(error));
    UpdateChecker::report(result, m_statusBar);
    emit finished(result);
}
