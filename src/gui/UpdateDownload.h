#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// One fetch of the remote version file under UpdateFetcher's rules, driven by the event
// loop of the thread that made it: it never blocks. `done` comes once, with the body or
// with why there is none. Deleting it aborts the transfer without a `done`.
class UpdateDownload : public QObject {
    Q_OBJECT

public:
    UpdateDownload(QUrl url, std::chrono::milliseconds timeout, QList<QSslCertificate> extra_ca_certificates,
                   QObject* parent = nullptr);
    ~UpdateDownload() override;

    void start();

    // Why the address may not be fetched at all; empty when it may.
    static QString refusal(const QUrl& url);

signals:
    // error is empty exactly when body is the answer.
    void done(const QByteArray& body, const QString& error);

private:
    void progressed();
    void giveUp();
    void checkHeader();
    void readSome();
    void finish();
    void report(const QByteArray& body, const QString& error);

    const QUrl m_url;
    const std::chrono::milliseconds m_timeout;
    const QList<QSslCertificate> m_extraCaCertificates;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer m_idle;
    QTimer m_overall;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_timedOut = false;
};
