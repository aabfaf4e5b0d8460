#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>

class QObject;
class UpdateDownload;

// Fetches the small remote version file over HTTPS: `fetch` blocks the calling thread until
// it has the body or has given up (the transfer runs on a thread of its own, so the caller's
// event loop does not run meanwhile); `start` hands back a download that reports when done
// and leaves the caller's thread free (the program's way).
//
// Rules: HTTPS only, with the server's certificate verified; at most MAXIMUM_REDIRECTS
// redirects and never one to a less safe address; every network step (connecting, the
// handshake, each part of the answer) must progress within the time-out; a body larger
// than MAXIMUM_SIZE is read no further. May be used from any thread.
class UpdateFetcher {
public:
    static constexpr std::chrono::milliseconds TIMEOUT{10000};
    static constexpr int MAXIMUM_REDIRECTS = 3;
    static constexpr qsizetype MAXIMUM_SIZE = 1024;

    // Certificates given here are trusted besides the system's (a test's own server).
    explicit UpdateFetcher(std::chrono::milliseconds timeout = TIMEOUT,
                           QList<QSslCertificate> extra_ca_certificates = {});

    // The response body; fails with UpdateFetchError, saying why, for anything else.
    QByteArray fetch(const QUrl& url) const;
    // A download under the same rules, started on the calling thread, owned by parent.
    UpdateDownload* start(const QUrl& url, QObject* parent) const;

    std::chrono::milliseconds timeout() const { return m_timeout; }

private:
    std::chrono::milliseconds m_timeout;
    QList<QSslCertificate> m_extraCaCertificates;
};
