/*
 * Makes UpdateDownloads for both ways of fetching. start hands one to the caller's thread; fetch
 * instead runs one on a thread of its own with a local event loop, waits for it, and turns an
 * error text into an UpdateFetchError.
 */
#include "gui/UpdateFetcher.h"

#include "gui/UpdateDownload.h"
#include "gui/UpdateFetchError.h"

#include <QEventLoop>
#include <QThread>

#include <memory>

UpdateFetcher::UpdateFetcher(std::chrono::milliseconds timeout, QList<QSslCertificate> extra_ca_certificates)
    : m_timeout(timeout), m_extraCaCertificates(std::move(extra_ca_certificates))
{
}

QByteArray UpdateFetcher::fetch(const QUrl& url) const
{
    // Refused addresses fail here, on the caller's thread, with no thread started.
    if (const QString refused = UpdateDownload::refusal(url); !refused.isEmpty()) {
        throw UpdateFetchError(refused);
    }
    QByteArray body;
    QString error;
    // body and error are captured by reference and read only after wait returns, so the thread's
    // writes are finished by then.
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        QEventLoop loop;
        UpdateDownload* download = start(url, nullptr);
        QObject::connect(download, &UpdateDownload::done, &loop, [&](const QByteArray& answer, const QString& why) {
            body = answer;
            error = why;
            loop.quit();
        });
        loop.exec();
        // Deleted on the thread that made it, before that thread ends, since it has no parent.
        delete download;
    }));
    thread->setObjectName(QStringLiteral("update fetch"));
    thread->start();
    thread->wait();
    if (!error.isEmpty()) {
        throw UpdateFetchError(error);
    }
    return body;
}

UpdateDownload* UpdateFetcher::start(const QUrl& url, QObject* parent) const
{
    auto* download = new UpdateDownload(url, m_timeout, m_extraCaCertificates, parent);
    download->start();
    return download;
}
