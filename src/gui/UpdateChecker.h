#pragma once

#include "gui/UpdateFetcher.h"
#include "util/AppInfo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class QObject;
class StatusBarView;
class UpdateDownload;
class UpdateFetchError;

// Asks the maker's server whether a newer release exists: fetches the remote version file,
// reads the version in it and compares it with the running one. Logs under "gui.MainWindow",
// as part of the main window's work. `check` blocks the calling thread while the server is
// contacted; the program uses `start` and `conclude` instead (see UpdateCheck), which
// leave it free. Reporting to the status bar is for the GUI thread only.
class UpdateChecker {
public:
    enum class Outcome { Error, NoUpdate, UpdateAvailable };
    struct Result {
        Outcome outcome = Outcome::Error;
        // The remote version's normalised text when an update is available.
        QString version;
    };

    explicit UpdateChecker(QUrl url, UpdateFetcher fetcher = UpdateFetcher(),
                           QString running_version = QString::fromLatin1(util::AppInfo::VERSION));

    // The whole check, without reporting it.
    Result check() const;
    // The whole check; the status bar gets exactly one of its three update calls.
    void checkForUpdates(StatusBarView& status_bar) const;

    // The same check in steps: start the download (owned by parent), then conclude from its
    // body, or from why there is none.
    UpdateDownload* start(QObject* parent) const;
    Result conclude(const QByteArray& body) const;
    static Result failed(const UpdateFetchError& failure);
    // Exactly one of the status bar's three update calls.
    static void report(const Result& result, StatusBarView& status_bar);

    // The body's text candidates, most likely first: UTF-16 (a byte-order mark picks the byte
    // order, else little-endian) when the bytes are valid UTF-16, then UTF-8 when valid.
    static QStringList decodings(const QByteArray& body);
    // What a remote text means against the running version.
    static Result judge(const QStringList& candidates, const QString& running_version);

private:
    QUrl m_url;
    UpdateFetcher m_fetcher;
    QString m_runningVersion;
};
