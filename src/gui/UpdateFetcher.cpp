#include "gui/UpdateFetcher.h"

#include "gui/UpdateFetchError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("UpdateFetcher", text);
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

}  // namespace

UpdateFetcher::UpdateFetcher(std::chrono::milliseconds timeout, QList<QSslCertificate> extra_ca_certificates)
    : m_timeout(timeout), m_extraCaCertificates(std::move(extra_ca_certificates))
{
}

QByteArray UpdateFetcher::fetch(const QUrl& url) const
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty()) {
        throw UpdateFetchError(tr("The update address '%1' is not an HTTPS address.").arg(url.toString()));
    }
    if (!QSslSocket::supportsSsl()) {
        throw UpdateFetchError(tr("No TLS support is available to fetch %1.").arg(url.toString()));
    }
    Outcome outcome;
    const std::unique_ptr<QThread> thread(QThread::create([&] { outcome = fetchOnThisThread(url); }));
    thread->setObjectName(QStringLiteral("update fetch"));
    thread->start();
    thread->wait();
    if (!outcome.error.isEmpty()) {
        throw UpdateFetchError(outcome.error);
    }
    return outcome.body;
}

UpdateFetcher::Outcome UpdateFetcher::fetchOnThisThread(const QUrl& url) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MAXIMUM_REDIRECTS);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraCaCertificates.isEmpty()) {
        ssl.addCaCertificates(m_extraCaCertificates);
    }
    request.setSslConfiguration(ssl);

    QNetworkReply* reply = manager.get(request);
    // Keeps the server from pushing more than we would keep into our memory.
    reply->setReadBufferSize(MAXIMUM_SIZE + 1);

    QEventLoop loop;
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;

    // Each step must progress within the time-out; a server that trickles its answer gets one
    // time-out per hop in all, so the window is never frozen for long.
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(m_timeout);
    QTimer overall;
    overall.setSingleShot(true);
    overall.setInterval(m_timeout * (MAXIMUM_REDIRECTS + 1));
    const auto giveUp = [&] {
        timedOut = true;
        reply->abort();
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, giveUp);
    QObject::connect(&overall, &QTimer::timeout, &loop, giveUp);
    const auto progressed = [&idle] { idle.start(); };
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::encrypted, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::redirected, &loop, progressed);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, progressed);

    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        progressed();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (isSuccess(status) && length.isValid() && length.toLongLong() > MAXIMUM_SIZE) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        progressed();
        body += reply->read(MAXIMUM_SIZE + 1 - body.size());
        if (body.size() > MAXIMUM_SIZE) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    idle.start();
    overall.start();
    loop.exec();

    const QString address = url.toString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        return {{}, tr("The answer from %1 is larger than %2 bytes.").arg(address).arg(MAXIMUM_SIZE)};
    }
    if (timedOut) {
        return {{}, tr("No answer from %1 within %2 ms.").arg(address).arg(m_timeout.count())};
    }
    if (reply->error() != QNetworkReply::NoError) {
        return {{}, tr("Fetching %1 failed: %2").arg(address, reply->errorString())};
    }
    if (!isSuccess(status)) {
        return {{}, tr("Fetching %1 failed with HTTP status %2.").arg(address).arg(status)};
    }
    if (reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        return {{},
                tr("%1 was redirected to '%2', which is not an HTTPS address.").arg(address, reply->url().toString())};
    }
    body += reply->read(MAXIMUM_SIZE + 1 - body.size());
    if (body.size() > MAXIMUM_SIZE) {
        return {{}, tr("The answer from %1 is larger than %2 bytes.").arg(address).arg(MAXIMUM_SIZE)};
    }
    return {body, {}};
}
