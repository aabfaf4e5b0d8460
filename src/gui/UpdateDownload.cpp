/*
 * Fetches the version file on the owning thread's event loop. start refuses bad addresses;
 * otherwise it builds the request and connects the reply's signals, which restart the idle timer,
 * check the declared length, read the body in bounded pieces and, at the end, classify the
 * outcome. Two single-shot timers abort the reply through giveUp: one restarts on every step and
 * one covers the whole transfer. Every path ends in report. m_tooLarge and m_timedOut tell finish
 * why an abort happened.
 */
#include "gui/UpdateDownload.h"

#include "gui/UpdateFetcher.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// The fetcher's texts, translated as such.
QString fetchText(const char* text)
{
    return QCoreApplication::translate("UpdateFetcher", text);
}

// Any 2xx status counts. A missing status reads as 0 through toInt and fails.
bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

}  // namespace

UpdateDownload::UpdateDownload(QUrl url, std::chrono::milliseconds timeout,
                               QList<QSslCertificate> extra_ca_certificates, QObject* parent)
    : QObject(parent), m_url(std::move(url)), m_timeout(timeout),
      m_extraCaCertificates(std::move(extra_ca_certificates))
{
    // Each step must progress within the time-out; a server that trickles its answer gets one
    // time-out per hop in all.
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_timeout);
    m_overall.setSingleShot(true);
    // With the default 10000 ms and 3 redirects, the overall limit is 40000 ms.
    m_overall.setInterval(m_timeout * (UpdateFetcher::MAXIMUM_REDIRECTS + 1));
    connect(&m_idle, &QTimer::timeout, this, &UpdateDownload::giveUp);
    connect(&m_overall, &QTimer::timeout, this, &UpdateDownload::giveUp);
}

UpdateDownload::~UpdateDownload()
{
    // Disconnecting first keeps the abort's finished signal from reaching finish and emitting done
    // during destruction.
    if (m_reply != nullptr) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString UpdateDownload::refusal(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty()) {
        return fetchText("The update address '%1' is not an HTTPS address.").arg(url.toString());
    }
    if (!QSslSocket::supportsSsl()) {
        return fetchText("No TLS support is available to fetch %1.").arg(url.toString());
    }
    return {};
}

void UpdateDownload::start()
{
    if (const QString refused = refusal(m_url); !refused.isEmpty()) {
        // Later, as every other answer comes: the caller may still be connecting.
        QMetaObject::invokeMethod(
            this, [this, refused] { report({}, refused); }, Qt::QueuedConnection);
        return;
    }
    m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(m_url);
    // Redirects from https to http are not followed; finish still checks the final scheme.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(UpdateFetcher::MAXIMUM_REDIRECTS);
    // The response always comes from the network and nothing is cached or saved, so each check
    // sees the server's current file.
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

    m_reply = m_manager->get(request);
    // Keeps the server from pushing more than we would keep into our memory.
    m_reply->setReadBufferSize(UpdateFetcher::MAXIMUM_SIZE + 1);
    // Every sign of progress restarts only the idle timer; the overall timer keeps running.
    connect(m_reply, &QNetworkReply::socketStartedConnecting, this, &UpdateDownload::progressed);
    connect(m_reply, &QNetworkReply::encrypted, this, &UpdateDownload::progressed);
    connect(m_reply, &QNetworkReply::requestSent, this, &UpdateDownload::progressed);
    connect(m_reply, &QNetworkReply::redirected, this, &UpdateDownload::progressed);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdateDownload::progressed);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdateDownload::checkHeader);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDownload::readSome);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownload::finish);
    m_idle.start();
    m_overall.start();
}

void UpdateDownload::progressed()
{
    m_idle.start();
}

void UpdateDownload::giveUp()
{
    m_timedOut = true;
    // Aborting makes the reply finish, and finish then reports the time-out because m_timedOut is
    // set.
    if (m_reply != nullptr) {
        m_reply->abort();
    }
}

void UpdateDownload::checkHeader()
{
    progressed();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length is trusted only for a 2xx answer, and a larger one is aborted as soon as
    // its header arrives.
    if (isSuccess(status) && length.isValid() && length.toLongLong() > UpdateFetcher::MAXIMUM_SIZE) {
        m_tooLarge = true;
        m_reply->abort();
    }
}

void UpdateDownload::readSome()
{
    progressed();
    // Reads no more than fills the body to MAXIMUM_SIZE + 1 bytes. With 1000 bytes kept, at most
    // 25 more are read, so a 1025th byte marks the body too large.
    m_body += m_reply->read(UpdateFetcher::MAXIMUM_SIZE + 1 - m_body.size());
    if (m_body.size() > UpdateFetcher::MAXIMUM_SIZE) {
        m_tooLarge = true;
        m_reply->abort();
    }
}

void UpdateDownload::finish()
{
    m_idle.stop();
    m_overall.stop();
    const QString address = m_url.toString();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString tooLarge =
        fetchText("The answer from %1 is larger than %2 bytes.").arg(address).arg(UpdateFetcher::MAXIMUM_SIZE);
    // The flags are checked first because an abort also sets the reply's error, which would
    // otherwise hide why it was aborted.
    if (m_tooLarge) {
        report({}, tooLarge);
    } else if (m_timedOut) {
        report({}, fetchText("No answer from %1 within %2 ms.").arg(address).arg(m_timeout.count()));
    } else if (m_reply->error() != QNetworkReply::NoError) {
        report({}, fetchText("Fetching %1 failed: %2").arg(address, m_reply->errorString()));
    } else if (!isSuccess(status)) {
        report({}, fetchText("Fetching %1 failed with HTTP status %2.").arg(address).arg(status));
    } else if (m_reply->url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        report({}, fetchText("%1 was redirected to '%2', which is not an HTTPS address.")
                       .arg(address, m_reply->url().toString()));
    } else {
        // Picks up whatever is still buffered after the last readyRead, under the same bound.
        m_body += m_reply->read(UpdateFetcher::MAXIMUM_SIZE + 1 - m_body.size());
        if (m_body.size() > UpdateFetcher::MAXIMUM_SIZE) {
            report({}, tooLarge);
        } else {
            report(m_body, {});
        }
    }
}

void UpdateDownload::report(const QByteArray& body, const QString& error)
{
    // Null when start refused the address and no reply was made.
    if (m_reply != nullptr) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    emit done(body, error);
}
