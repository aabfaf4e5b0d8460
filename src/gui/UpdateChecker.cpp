/*
 * Decodes the remote version file, reads a version from it and compares it with the running one,
 * either at once in check or in the start/conclude steps that UpdateCheck drives. decodings offers
 * a UTF-16 reading and then a UTF-8 one, judge goes by the first that parses as a version, and
 * report maps the result to one status-bar call. A fetch failure becomes an Error result once
 * failed has logged its traceback.
 */
#include "gui/UpdateChecker.h"

#include "gui/UpdateFetchError.h"
#include "util/LogTraceback.h"
#include "util/Version.h"
#include "views/StatusBarView.h"

#include <QLoggingCategory>
#include <QStringDecoder>

#include <optional>

// The check is part of the main window's work and logs as such.
Q_LOGGING_CATEGORY(lcUpdateCheck, "gui.MainWindow")

namespace {

std::optional<QString> utf16(const QByteArray& body)
{
    // An odd byte count cannot be whole UTF-16 code units, so such a body is left to the UTF-8
    // reading.
    if (body.size() % 2 != 0) {
        return std::nullopt;
    }
    bool littleEndian = true;
    qsizetype start = 0;
    if (body.startsWith("\xFF\xFE")) {
        start = 2;
    } else if (body.startsWith("\xFE\xFF")) {
        littleEndian = false;
        start = 2;
    }
    QString text;
    text.reserve((body.size() - start) / 2);
    bool expectLow = false;
    for (qsizetype at = start; at < body.size(); at += 2) {
        const auto first = static_cast<unsigned char>(body[at]);
        const auto second = static_cast<unsigned char>(body[at + 1]);
        // Joins the two bytes in the chosen order: bytes 0x32 0x00 give U+0032 '2' read
        // little-endian, but U+3200 read big-endian.
        const auto unit = static_cast<char16_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
        const bool high = QChar::isHighSurrogate(unit);
        const bool low = QChar::isLowSurrogate(unit);
        // expectLow is true only right after a high surrogate, so a low surrogate must follow one
        // and may appear nowhere else.
        if (expectLow != low) {
            return std::nullopt;  // a lone half of a surrogate pair
        }
        expectLow = high;
        text.append(QChar(unit));
    }
    // A high surrogate as the last unit has no partner.
    if (expectLow) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> utf8(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    // Invalid UTF-8 gives no candidate at all, rather than text with replacement characters.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// "v2-0-3" -> 2.0.3: hyphens become points and every "v" at either end goes.
std::optional<util::Version> remoteVersion(const QString& candidate)
{
    // For example, " v2-0-3v " trims to "v2-0-3v", becomes "v2.0.3v" and then "2.0.3".
    QString text = candidate.trimmed();
    text.replace(QLatin1Char('-'), QLatin1Char('.'));
    while (text.startsWith(QLatin1Char('v'))) {
        text.remove(0, 1);
    }
    while (text.endsWith(QLatin1Char('v'))) {
        text.chop(1);
    }
    // Text that util::Version rejects gives no version, so judge moves on to the next candidate.
    if (!util::Version::isValid(text)) {
        return std::nullopt;
    }
    return util::Version::parse(text);
}

}  // namespace

UpdateChecker::UpdateChecker(QUrl url, UpdateFetcher fetcher, QString running_version)
    : m_url(std::move(url)), m_fetcher(std::move(fetcher)), m_runningVersion(std::move(running_version))
{
}

QStringList UpdateChecker::decodings(const QByteArray& body)
{
    QStringList candidates;
    if (const auto text = utf16(body)) {
        candidates << *text;
    }
    if (const auto text = utf8(body)) {
        candidates << *text;
    }
    return candidates;
}

UpdateChecker::Result UpdateChecker::judge(const QStringList& candidates, const QString& running_version)
{
    // UTF-8 text of an even length is also valid UTF-16, but never reads as a version that
    // way (its characters are no digits), so the first candidate that reads as one is meant.
    for (const QString& candidate : candidates) {
        const std::optional<util::Version> remote = remoteVersion(candidate);
        if (!remote) {
            continue;
        }
        const QString normalised = remote->normalised();
        // A newer version whose normalised text contains 'b' is not offered. Like an older or
        // equal version, it still ends the search as NoUpdate.
        if (*remote > util::Version::parse(running_version) && !normalised.contains(QLatin1Char('b'))) {
            return {Outcome::UpdateAvailable, normalised};
        }
        return {Outcome::NoUpdate, {}};
    }
    // Error when there is no candidate, or when none of them reads as a version.
    return {Outcome::Error, {}};
}

UpdateChecker::Result UpdateChecker::check() const
{
    qCInfo(lcUpdateCheck) << "Checking for updates";
    try {
        // Only UpdateFetchError becomes an Error result; any other exception leaves check.
        return conclude(m_fetcher.fetch(m_url));
    } catch (const UpdateFetchError& failure) {
        return failed(failure);
    }
}

UpdateDownload* UpdateChecker::start(QObject* parent) const
{
    qCInfo(lcUpdateCheck) << "Checking for updates";
    return m_fetcher.start(m_url, parent);
}

UpdateChecker::Result UpdateChecker::conclude(const QByteArray& body) const
{
    // An Error from judge, meaning a body that holds no version, logs no line here.
    const Result result = judge(decodings(body), m_runningVersion);
    if (result.outcome == Outcome::UpdateAvailable) {
        qCInfo(lcUpdateCheck) << "Update found";
    } else if (result.outcome == Outcome::NoUpdate) {
        qCInfo(lcUpdateCheck) << "No update found";
    }
    return result;
}

UpdateChecker::Result UpdateChecker::failed(const UpdateFetchError& failure)
{
    // Logged with its traceback under the same category as the check's other lines.
    util::logTraceback(lcUpdateCheck(), failure);
    return {Outcome::Error, {}};
}

void UpdateChecker::checkForUpdates(StatusBarView& status_bar) const
{
    report(check(), status_bar);
}

void UpdateChecker::report(const Result& result, StatusBarView& status_bar)
{
    switch (result.outcome) {
    case Outcome::UpdateAvailable:
        status_bar.updateAvailable(result.version);
        break;
    case Outcome::NoUpdate:
        status_bar.noUpdateAvailable();
        break;
    case Outcome::Error:
        status_bar.updateError();
        break;
    }
}
