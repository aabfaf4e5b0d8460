#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>

// Fetches the small remote version file over HTTPS, blocking the calling thread until it has
// the body or has given up. The transfer runs on a thread of its own, so the caller's event
// loop does not run meanwhile: nothing on the GUI thread can re-enter while it waits.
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

    std::chrono::milliseconds timeout() const { return m_timeout; }

private:
    struct Outcome {
        QByteArray body;
        QString error;
    };
    Outcome fetchOnThisThread(const QUrl& url) const;

    std::chrono::milliseconds m_timeout;
    QList<QSslCertificate> m_extraCaCertificates;
};
