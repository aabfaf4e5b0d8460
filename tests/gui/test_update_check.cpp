/*
 * Tests the update check against a local HTTPS server that runs on a thread of its own, so the
 * blocking UpdateChecker::check can be called from the test thread while the server still answers.
 * One shared server with fixed answers per path is built in initTestCase; cases that need their
 * own redirect chain or a plain-HTTP target start another. Each case builds a checker through
 * checkerFor and reads back the outcome, the version and the lines LogCapture gathers. Later cases
 * drive the same checker through StatusBarView and the asynchronous UpdateCheck, and the last one
 * reads web addresses from settings and the environment.
 */
#include "gui/UpdateCheck.h"
#include "gui/UpdateChecker.h"
#include "gui/UpdateFetcher.h"
#include "util/LogFile.h"
#include "util/WebAddresses.h"
#include "views/StatusBarView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMutex>
#include <QSettings>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The test certificate names this address; nothing else in the tests uses it.
const QHostAddress serverAddress(QStringLiteral("127.0.0.150"));
// Listens nowhere: connections to it are refused at once.
const QHostAddress refusingAddress(QStringLiteral("127.0.0.151"));

// A file that cannot be opened gives an empty array, which initTestCase turns into a failure
// through its null-certificate check.
QByteArray dataFile(const char* name)
{
    QFile file(QStringLiteral(QUILLON_SOURCE_DIR "/tests/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSslCertificate testCertificate()
{
    return QSslCertificate(dataFile("update-server.crt"), QSsl::Pem);
}

// Writes each UTF-16 code unit low byte first, so '2' (0x0032) becomes 0x32 0x00; with bom set,
// the little-endian byte order mark goes in front.
QByteArray utf16le(const QString& text, bool bom)
{
    QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// High byte first, so '2' (0x0032) becomes 0x00 0x32, and it is always preceded by the big-endian
// byte order mark.
QByteArray utf16be(const QString& text)
{
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return bytes;
}

// Extra headers go in before Content-Length and must end in their own CRLF, as redirect's Location
// does; Connection: close matches serve disconnecting right after writing.
QByteArray response(int status, const QByteArray& reason, const QByteArray& body, const QByteArray& extra = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/plain\r\n" + extra +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray ok(const QByteArray& body)
{
    return response(200, "OK", body);
}

QByteArray redirect(const QByteArray& location)
{
    // A 302 with an empty body; the client is expected to request the Location path next.
    return response(302, "Found", {}, "Location: " + location + "\r\n");
}

// A small HTTPS server on its own thread (the checker blocks the thread that calls it).
// Answers are fixed by path before it starts; a path without an answer is 404. An empty
// answer means the server reads the request and never replies. A plain TCP listener beside
// it counts who comes over unencrypted HTTP.
class LocalHttpsServer : public QObject {
public:
    // Moves to m_thread before starting it, then runs listen there and waits for it, so the ports
    // are known before the constructor returns and every server object belongs to the server
    // thread.
    explicit LocalHttpsServer(QHash<QByteArray, QByteArray> answers) : m_answers(std::move(answers))
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, &LocalHttpsServer::listen, Qt::BlockingQueuedConnection);
    }
    ~LocalHttpsServer() override
    {
        // stop must run on the server thread, where the servers and sockets live, and it must
        // finish before the thread is quit and joined.
        QMetaObject::invokeMethod(this, &LocalHttpsServer::stop, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QByteArray url(const QByteArray& path) const
    {
        return "https://" + serverAddress.toString().toLatin1() + ':' + QByteArray::number(m_port) + path;
    }
    QByteArray plainUrl(const QByteArray& path) const
    {
        return "http://" + serverAddress.toString().toLatin1() + ':' + QByteArray::number(m_plainPort) + path;
    }
    // Points at the listener that never takes a connection, so a client connects over TCP but its
    // TLS handshake is never answered.
    QByteArray silentTcpUrl() const
    {
        return "https://" + serverAddress.toString().toLatin1() + ':' + QByteArray::number(m_silentPort) + "/";
    }
    // Atomic because the server thread increments it while the test thread reads it.
    int plainConnections() const { return m_plainConnections.load(); }
    QByteArrayList requests() const
    {
        // The list is copied under the lock because serve appends to it from the server thread.
        const QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    void listen()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(testCertificate());
        configuration.setPrivateKey(QSslKey(dataFile("update-server.key"), QSsl::Ec, QSsl::Pem));
        // The server asks for no client certificate; only the client checks the server's.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_https = new QSslServer(this);
        m_https->setSslConfiguration(configuration);
        connect(m_https, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_https->nextPendingConnection()) {
                serve(socket);
            }
        });
        m_plain = new QTcpServer(this);
        connect(m_plain, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_plain->nextPendingConnection()) {
                ++m_plainConnections;
                serve(socket);
            }
        });
        // Accepts connections in the kernel and never speaks.
        m_silent = new QTcpServer(this);
        // No pending connections allowed and accepting paused below, so Qt never takes a socket
        // from this listener.
        m_silent->setMaxPendingConnections(0);
        // No port is given, so the system picks a free one for each listener; the chosen ports are
        // read back below.
        m_https->listen(serverAddress);
        m_plain->listen(serverAddress);
        m_silent->listen(serverAddress);
        m_silent->pauseAccepting();
        m_port = m_https->serverPort();
        m_plainPort = m_plain->serverPort();
        m_silentPort = m_silent->serverPort();
    }

    void serve(QTcpSocket* socket)
    {
        // Parented to the server, so stop can delete any socket still open when the server goes.
        socket->setParent(this);
        // One buffer per connection, freed when its socket is destroyed.
        auto* request = new QByteArray;
        connect(socket, &QObject::destroyed, socket, [request] { delete request; });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            // Waits for the blank line that ends the headers; no request body is read.
            if (!request->contains("\r\n\r\n")) {
                return;
            }
            // The path is the second space-separated word of the request line, so "GET /same
            // HTTP/1.1" gives "/same"; a path with no answer falls through to the 404 below.
            const QByteArray path = request->split(' ').value(1);
            {
                const QMutexLocker lock(&m_mutex);
                m_requests << path;
            }
            // Cleared so a further request on the same connection is parsed on its own.
            request->clear();
            const QByteArray answer = m_answers.value(path, response(404, "Not Found", "Not here"));
            // An empty answer, as for /silent, writes nothing and keeps the connection open until
            // the client gives up.
            if (!answer.isEmpty()) {
                socket->write(answer);
                socket->disconnectFromHost();
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void stop()
    {
        delete m_https;
        delete m_plain;
        delete m_silent;
        // Direct children only: an encrypted socket owns a plain one, which goes with it.
        qDeleteAll(findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly));
    }

    QThread m_thread;
    const QHash<QByteArray, QByteArray> m_answers;
    QSslServer* m_https = nullptr;
    QTcpServer* m_plain = nullptr;
    QTcpServer* m_silent = nullptr;
    quint16 m_port = 0;
    quint16 m_plainPort = 0;
    quint16 m_silentPort = 0;
    std::atomic<int> m_plainConnections{0};
    mutable QMutex m_mutex;
    QByteArrayList m_requests;
};

// Collects what the check logs under "gui.MainWindow" while it lives.
class LogCapture {
public:
    LogCapture()
    {
        s_lines.clear();
        // The previous handler is restored by the destructor, so captures must be destroyed in the
        // reverse order they were made.
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (QLatin1String(context.category) == QLatin1String("gui.MainWindow")) {
            // QtInfoMsg sorts after the warning levels in the enumeration, so compare by name.
            const bool error = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
            s_lines << (error ? QStringLiteral("ERROR ") : QStringLiteral("INFO ")) + message;
        }
    }
    // Static because a message handler is a plain function with no object; the constructor clears
    // it, so each capture starts empty.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// 1025 bytes, one more than the 1024 the failure reason names.
const QByteArray oversized = QByteArray(1025, '2');

}  // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private:
    // The shared server, built in initTestCase and destroyed in cleanupTestCase.
    std::unique_ptr<LocalHttpsServer> m_server;

    // With trusted set, the fetcher gets the test certificate in its list; an empty list leaves
    // that certificate untrusted, which the untrusted-certificate row relies on.
    UpdateChecker checkerFor(const QByteArray& url, std::chrono::milliseconds timeout = 5s, bool trusted = true) const
    {
        return UpdateChecker(
            QUrl(QString::fromLatin1(url)),
            UpdateFetcher(timeout, trusted ? QList<QSslCertificate>{testCertificate()} : QList<QSslCertificate>{}));
    }

private slots:
    void initTestCase()
    {
        // Without TLS support none of the HTTPS cases can run.
        QVERIFY2(QSslSocket::supportsSsl(), "TLS support is needed");
        QVERIFY(!testCertificate().isNull());
        m_server = std::make_unique<LocalHttpsServer>(QHash<QByteArray, QByteArray>{
            {"/v203-utf16-bom", ok(utf16le(QStringLiteral("v2.0.3\r\n"), true))},
            {"/v203-utf16-nobom", ok(utf16le(QStringLiteral("v2.0.3"), false))},
            {"/v203-utf16be", ok(utf16be(QStringLiteral("2.0.3")))},
            {"/hyphens", ok(utf16le(QStringLiteral("2-0-3"), true))},
            {"/same", ok(utf16le(QStringLiteral("2.0.2"), true))},
            {"/older", ok(utf16le(QStringLiteral("1.9.9"), true))},
            {"/beta", ok(utf16le(QStringLiteral("2.1.0b2"), true))},
            {"/beta-hyphen", ok(utf16le(QStringLiteral("2.1.0-beta2"), true))},
            {"/rc", ok(utf16le(QStringLiteral("2.1.0rc1"), true))},
            {"/junk", ok(utf16le(QStringLiteral("<html>not a version</html>"), true))},
            {"/utf8-odd", ok("2.0.3")},
            {"/utf8-even", ok("v2.0.3\r\n")},
            {"/utf8-even-length", ok("2.0.30")},
            {"/neither", ok("\xFF\xD8\xFF")},
            {"/empty", ok({})},
            {"/oversized", ok(oversized)},
            {"/oversized-unannounced",
             "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + oversized},
            {"/exactly-1k", ok(QByteArray(1019, ' ') + "2.0.3")},
            {"/silent", QByteArray()},
            {"/server-error", response(500, "Internal Server Error", "2.0.3")},
        });
    }
    void cleanupTestCase() { m_server.reset(); }

    void remoteVersionsAgainstTheRunningOne_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("version");
        using O = UpdateChecker::Outcome;
        QTest::newRow("v2.0.3 UTF-16 with BOM") << QByteArray("/v203-utf16-bom") << int(O::UpdateAvailable) << "2.0.3";
        QTest::newRow("v2.0.3 UTF-16 no BOM") << QByteArray("/v203-utf16-nobom") << int(O::UpdateAvailable) << "2.0.3";
        QTest::newRow("UTF-16 big-endian") << QByteArray("/v203-utf16be") << int(O::UpdateAvailable) << "2.0.3";
        // Hyphens between the numbers read as dots, giving 2.0.3.
        QTest::newRow("2-0-3") << QByteArray("/hyphens") << int(O::UpdateAvailable) << "2.0.3";
        // A remote version equal to the running one gives NoUpdate, as one older does.
        QTest::newRow("2.0.2") << QByteArray("/same") << int(O::NoUpdate) << "";
        QTest::newRow("1.9.9") << QByteArray("/older") << int(O::NoUpdate) << "";
        // Beta versions are never offered, even when newer, while the release candidate 2.1.0rc1
        // is.
        QTest::newRow("2.1.0b2") << QByteArray("/beta") << int(O::NoUpdate) << "";
        QTest::newRow("2.1.0-beta2") << QByteArray("/beta-hyphen") << int(O::NoUpdate) << "";
        QTest::newRow("2.1.0rc1") << QByteArray("/rc") << int(O::UpdateAvailable) << "2.1.0rc1";
        QTest::newRow("junk") << QByteArray("/junk") << int(O::Error) << "";
        // Five bytes cannot be UTF-16, so they are read as UTF-8.
        QTest::newRow("odd length as UTF-8") << QByteArray("/utf8-odd") << int(O::UpdateAvailable) << "2.0.3";
        // Even-length UTF-8 is also valid UTF-16, but reads as no version that way.
        QTest::newRow("even length UTF-8") << QByteArray("/utf8-even") << int(O::UpdateAvailable) << "2.0.3";
        // Six bytes, so the text could also be read as UTF-16; the expected 2.0.30 shows the UTF-8
        // reading is the one used.
        QTest::newRow("even length UTF-8, no line end")
            << QByteArray("/utf8-even-length") << int(O::UpdateAvailable) << "2.0.30";
        // Valid in neither encoding, so no version can be read.
        QTest::newRow("neither UTF-16 nor UTF-8") << QByteArray("/neither") << int(O::Error) << "";
        QTest::newRow("empty") << QByteArray("/empty") << int(O::Error) << "";
        QTest::newRow("exactly 1 KiB") << QByteArray("/exactly-1k") << int(O::UpdateAvailable) << "2.0.3";
    }
    void remoteVersionsAgainstTheRunningOne()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, outcome);
        QFETCH(QString, version);
        LogCapture log;
        const UpdateChecker::Result result = checkerFor(m_server->url(path)).check();
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.version, version);
        // Every check logs this line first; only the update and no-update outcomes add a second,
        // so the Error rows expect this one line alone.
        QStringList expected{"INFO Checking for updates"};
        if (outcome == int(UpdateChecker::Outcome::UpdateAvailable)) {
            expected << "INFO Update found";
        } else if (outcome == int(UpdateChecker::Outcome::NoUpdate)) {
            expected << "INFO No update found";
        }
        // Text that is no version is an error, but nothing worth a log entry.
        QCOMPARE(log.lines(), expected);
    }

    // Each fault is either a path on the shared server or a keyword that the test turns into an
    // address of its own.
    void fetchFailuresAreLoggedErrors_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("body over 1 KiB") << "/oversized"
                                         << "larger than 1024 bytes";
        QTest::newRow("body over 1 KiB, no length") << "/oversized-unannounced"
                                                    << "larger than 1024 bytes";
        // The shared server has no answer for /missing, so it replies 404.
        QTest::newRow("HTTP 404") << "/missing"
                                  << "";
        QTest::newRow("HTTP 500") << "/server-error"
                                  << "";
        QTest::newRow("refused") << "refused"
                                 << "";
        QTest::newRow("untrusted certificate") << "untrusted"
                                               << "";
        QTest::newRow("plain HTTP address") << "plain"
                                            << "not an HTTPS address";
        QTest::newRow("not an address") << "garbage"
                                        << "not an HTTPS address";
    }
    void fetchFailuresAreLoggedErrors()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QByteArray url = m_server->url(fault.toLatin1());
        bool trusted = true;
        if (fault == QLatin1String("refused")) {
            // Nothing listens on the refusing address, so the connection fails at once rather than
            // timing out.
            url = "https://" + refusingAddress.toString().toLatin1() + ":9/version.txt";
        } else if (fault == QLatin1String("untrusted")) {
            url = m_server->url("/v203-utf16-bom");
            trusted = false;
        } else if (fault == QLatin1String("plain")) {
            // An http address on the plain listener; the check must refuse it by its scheme, which
            // the unchanged plainConnections count at the end confirms.
            url = m_server->plainUrl("/v203-utf16-bom");
        } else if (fault == QLatin1String("garbage")) {
            // Not a usable address at all, so the error is raised before any connection.
            url = "://nowhere";
        }
        const int plainBefore = m_server->plainConnections();
        LogCapture log;
        const UpdateChecker::Result result = checkerFor(url, 5s, trusted).check();
        QCOMPARE(result.outcome, UpdateChecker::Outcome::Error);
        const QStringList lines = log.lines();
        // Exactly two lines: the announcement, then one error naming UpdateFetchError.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("INFO Checking for updates"));
        QVERIFY2(lines[1].startsWith(QLatin1String("ERROR ")) && lines[1].contains(QLatin1String("UpdateFetchError")),
                 qPrintable(lines[1]));
        QVERIFY2(lines[1].contains(reason), qPrintable(lines[1]));
        QCOMPARE(m_server->plainConnections(), plainBefore);
    }

    void redirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("followed");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("three") << 3 << true;
        QTest::newRow("four") << 4 << false;
    }
    void redirects()
    {
        QFETCH(int, hops);
        QFETCH(bool, followed);
        // A chain of its own per row: /hops-N/1 -> /hops-N/2 -> ... -> the version file.
        const QByteArray prefix = "/hops-" + QByteArray::number(hops) + '/';
        QHash<QByteArray, QByteArray> chain;
        // With hops = 4, /hops-4/1 to /hops-4/4 each redirect and /hops-4/5 answers, so four
        // redirects have to be followed; three are allowed, hence Error for that row.
        for (int hop = 1; hop <= hops; ++hop) {
            chain.insert(prefix + QByteArray::number(hop), redirect(prefix + QByteArray::number(hop + 1)));
        }
        chain.insert(prefix + QByteArray::number(hops + 1), ok("2.0.3"));
        // A server of its own per row, stopped when this function returns.
        const auto server = std::make_unique<LocalHttpsServer>(chain);
        LogCapture log;
        const UpdateChecker::Result result = checkerFor(server->url(prefix + "1")).check();
        QCOMPARE(result.outcome, followed ? UpdateChecker::Outcome::UpdateAvailable : UpdateChecker::Outcome::Error);
    }

    void neverRedirectedToPlainHttp()
    {
        // The plain listener serves a version file: only refusing the redirect keeps it unread.
        const auto plainTarget =
            std::make_unique<LocalHttpsServer>(QHash<QByteArray, QByteArray>{{"/version.txt", ok("2.0.3")}});
        const QByteArray target = plainTarget->plainUrl("/version.txt");
        LocalHttpsServer server({{"/to-plain", redirect(target)}});
        LogCapture log;
        const UpdateChecker::Result result = checkerFor(server.url("/to-plain")).check();
        QCOMPARE(result.outcome, UpdateChecker::Outcome::Error);
        // No connection at all on the plain listener: the redirect is refused before it is
        // followed.
        QCOMPARE(plainTarget->plainConnections(), 0);
        // Only the first request reached the HTTPS server, so the check stopped after the redirect
        // answer.
        QCOMPARE(server.requests(), QByteArrayList{"/to-plain"});
        QCOMPARE(log.lines().size(), 2);
    }

    void serverThatNeverAnswersTimesOut_data()
    {
        QTest::addColumn<bool>("handshake");
        QTest::newRow("after the handshake") << true;
        QTest::newRow("not even the handshake") << false;
    }
    void serverThatNeverAnswersTimesOut()
    {
        QFETCH(bool, handshake);
        // With handshake set, TLS completes and the request is read but never answered; without
        // it, TCP connects and TLS never starts.
        const QByteArray url = handshake ? m_server->url("/silent") : m_server->silentTcpUrl();
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        // A 300 ms time-out, so the check must give up long before the 5 s bound below.
        const UpdateChecker::Result result = checkerFor(url, 300ms).check();
        QCOMPARE(result.outcome, UpdateChecker::Outcome::Error);
        // Well short of the real ten seconds: the shortened time-out was the one applied.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines()[1].contains(QLatin1String("UpdateFetchError")));
    }

    void statusBarGetsExactlyOneResult_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("label");
        QTest::newRow("update") << QByteArray("/rc") << "Version 2.1.0rc1 available.";
        QTest::newRow("up to date") << QByteArray("/same") << "Software is up to date.";
        QTest::newRow("error") << QByteArray("/missing") << "Error checking for updates.";
    }
    void statusBarGetsExactlyOneResult()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, label);
        StatusBarView bar(nullptr, 60s, QStringLiteral("https://downloads.test/quillon"));
        // Found by object name; its running state tells whether the label will clear itself.
        auto* timer = bar.findChild<QTimer*>(QStringLiteral("update_clear_timer"));
        // Blocks until the result is in, then writes it into the bar.
        checkerFor(m_server->url(path)).checkForUpdates(bar);
        // The label text is HTML, so it is turned into plain text before comparing.
        QCOMPARE(QTextDocumentFragment::fromHtml(bar.update_label->text()).toPlainText(), label);
        // A link stays; a note clears itself.
        QCOMPARE(timer->isActive(), !label.startsWith(QLatin1String("Version")));
        if (label.startsWith(QLatin1String("Version"))) {
            // The update label links to the download page given to the bar.
            QVERIFY(bar.update_label->text().contains(QLatin1String("https://downloads.test/quillon")));
        }
    }

    // The window's check: the same answer, texts and log lines, delivered by the event loop
    // instead of a wait; asked again while it runs, it starts nothing.
    void windowCheckAnswersLaterWithoutBlocking_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("logged");
        QTest::newRow("update") << QByteArray("/rc") << "Version 2.1.0rc1 available."
                                << "INFO Update found";
        QTest::newRow("up to date") << QByteArray("/same") << "Software is up to date."
                                    << "INFO No update found";
        QTest::newRow("fetch failed") << QByteArray("/server-error") << "Error checking for updates."
                                      << "ERROR ";
        QTest::newRow("not an HTTPS address") << QByteArray("plain") << "Error checking for updates."
                                              << "ERROR ";
    }
    void windowCheckAnswersLaterWithoutBlocking()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, label);
        QFETCH(QString, logged);
        // The plain row asks the plain listener for /rc, so the HTTPS server's request count must
        // stay the same.
        const QByteArray url = path == "plain" ? m_server->plainUrl("/rc") : m_server->url(path);
        StatusBarView bar(nullptr, 60s, QStringLiteral("https://downloads.test/quillon"));
        UpdateCheck check(checkerFor(url), bar);
        QSignalSpy finished(&check, &UpdateCheck::finished);
        const qsizetype requestsBefore = m_server->requests().size();
        const int plainBefore = m_server->plainConnections();
        LogCapture log;
        QVERIFY(check.start());
        QVERIFY(check.isRunning());
        // Refused while the first check runs: no second request is made.
        QVERIFY(!check.start());
        // Still empty right after start, since the result only arrives through the event loop.
        QVERIFY(bar.update_label->text().isEmpty());
        // The spy's wait spins the event loop for up to 10 s while the check runs.
        QVERIFY(finished.wait(10000));
        QCOMPARE(QTextDocumentFragment::fromHtml(bar.update_label->text()).toPlainText(), label);
        QVERIFY(!check.isRunning());
        QCOMPARE(finished.count(), 1);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("INFO Checking for updates"));
        QVERIFY2(lines[1].startsWith(logged), qPrintable(lines[1]));
        // One HTTPS request per check, or none when the address is refused by its scheme.
        QCOMPARE(m_server->requests().size() - requestsBefore, path == "plain" ? 0 : 1);
        QCOMPARE(m_server->plainConnections(), plainBefore);
    }

    void windowCheckGoneWhileWaitingLeavesNoResult()
    {
        StatusBarView bar(nullptr, 60s, QStringLiteral("https://downloads.test/quillon"));
        // A 10 s time-out, so a destruction under 5 s shows it did not wait for the time-out.
        auto check = std::make_unique<UpdateCheck>(checkerFor(m_server->url("/silent"), 10s), bar);
        const qsizetype before = m_server->requests().count("/silent");
        QVERIFY(check->start());
        // The server has the request and keeps quiet.
        QTRY_VERIFY(m_server->requests().count("/silent") > before);
        QElapsedTimer clock;
        clock.start();
        // Destroyed while the request is still unanswered; this must return promptly.
        check.reset();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Anything already queued for the bar is delivered here, and the label must still be empty
        // afterwards.
        QCoreApplication::processEvents();
        QVERIFY(bar.update_label->text().isEmpty());
    }

    void addressesCanBeReplacedForOneRun()
    {
        QTemporaryDir dir;
        QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
        // An empty environment, so only stored values and built-in defaults count.
        QProcessEnvironment none;
        util::WebAddresses defaults = util::WebAddresses::load(store, none);
        QVERIFY(defaults.remote_update_url.startsWith(QLatin1String("https://")));
        QVERIFY(defaults.download_page.startsWith(QLatin1String("https://")));
        QVERIFY(defaults.manual_page.startsWith(QLatin1String("https://")));

        // Keys under the util.Defaults group replace the built-in addresses.
        store.setValue("util.Defaults/remote_update_url", "https://127.0.0.150:1/stored.txt");
        store.setValue("util.Defaults/manual_page", "https://127.0.0.150:1/manual");
        QProcessEnvironment environment;
        environment.insert("QUILLON_UPDATE_URL", "https://127.0.0.150:1/from-env.txt");
        environment.insert("QUILLON_DOWNLOAD_PAGE", "https://127.0.0.150:1/download");
        // The environment outranks a stored value, and a stored value outranks the default:
        // manual_page has no variable here, so its stored value wins.
        const util::WebAddresses chosen = util::WebAddresses::load(store, environment);
        QCOMPARE(chosen.remote_update_url, QStringLiteral("https://127.0.0.150:1/from-env.txt"));
        QCOMPARE(chosen.download_page, QStringLiteral("https://127.0.0.150:1/download"));
        QCOMPARE(chosen.manual_page, QStringLiteral("https://127.0.0.150:1/manual"));
        const util::WebAddresses stored = util::WebAddresses::load(store, none);
        QCOMPARE(stored.remote_update_url, QStringLiteral("https://127.0.0.150:1/stored.txt"));
        QCOMPARE(stored.download_page, defaults.download_page);
        // Reading never writes.
        QCOMPARE(store.allKeys().size(), 2);
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
