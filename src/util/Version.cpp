/*
 * Parses and orders version texts. parse matches one case-insensitive pattern, converts each
 * captured number, and fills the release segments and the optional pre, post and dev parts, with
 * -1 marking an absent post or dev. normalised writes these back in one spelling. operator<=>
 * compares release segments first, then a phase, then the post number, then the dev number.
 */
#include "util/Version.h"

#include "util/Failures.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <tuple>

namespace util {

namespace {

const QRegularExpression& versionPattern()
{
    // Example: 1.0-1 matches postimplicit, so it reads as post-release 1; the optional separators
    // let 2.1.0.beta1 and 2.1.0b1 match alike.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*v?(?<release>[0-9]+(?:\.[0-9]+)*))"
                       R"((?:[-_.]?(?<pre>alpha|beta|preview|pre|rc|a|b|c)[-_.]?(?<prenum>[0-9]+)?)?)"
                       R"((?:-(?<postimplicit>[0-9]+)|[-_.]?(?<postkw>post|rev|r)[-_.]?(?<post>[0-9]+)?)?)"
                       R"((?:[-_.]?(?<dev>dev)[-_.]?(?<devnum>[0-9]+)?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString shortTag(const QString& tag)
{
    const QString lower = tag.toLower();
    if (lower == QLatin1String("alpha") || lower == QLatin1String("a")) {
        return QStringLiteral("a");
    }
    if (lower == QLatin1String("beta") || lower == QLatin1String("b")) {
        return QStringLiteral("b");
    }
    // Any other captured tag is rc, c, pre or preview, since the pattern admits no more.
    return QStringLiteral("rc");  // rc, c, pre, preview
}

int tagRank(const QString& tag)
{
    if (tag == QLatin1String("a")) {
        return 0;
    }
    if (tag == QLatin1String("b")) {
        return 1;
    }
    return 2;
}

// Digits too many for an int fail here, so parse rejects them even though the pattern matched.
bool toNumber(const QString& digits, int& number)
{
    bool ok = false;
    number = digits.toInt(&ok);
    return ok;
}

}  // namespace

Version Version::parse(const QString& text)
{
    const QRegularExpressionMatch match = versionPattern().match(text);
    const auto invalid = [&text] { return BadArgument(QStringLiteral("Invalid version: '%1'").arg(text)); };
    if (!match.hasMatch()) {
        throw invalid();
    }
    Version version;
    for (const QString& segment : match.captured(u"release").split(QLatin1Char('.'))) {
        int number = 0;
        if (!toNumber(segment, number)) {
            throw invalid();
        }
        version.m_release.push_back(number);
    }
    if (match.hasCaptured(u"pre")) {
        version.m_preTag = shortTag(match.captured(u"pre"));
        // A tag without a number keeps preNumber 0, so 1.0rc and 1.0rc0 are one version.
        if (match.hasCaptured(u"prenum") && !toNumber(match.captured(u"prenum"), version.m_preNumber)) {
            throw invalid();
        }
    }
    if (match.hasCaptured(u"postimplicit")) {
        if (!toNumber(match.captured(u"postimplicit"), version.m_post)) {
            throw invalid();
        }
    } else if (match.hasCaptured(u"postkw")) {
        // A post keyword without a number still marks a post-release, numbered 0.
        version.m_post = 0;
        if (match.hasCaptured(u"post") && !toNumber(match.captured(u"post"), version.m_post)) {
            throw invalid();
        }
    }
    if (match.hasCaptured(u"dev")) {
        version.m_dev = 0;
        if (match.hasCaptured(u"devnum") && !toNumber(match.captured(u"devnum"), version.m_dev)) {
            throw invalid();
        }
    }
    return version;
}

bool Version::isValid(const QString& text)
{
    // Runs the pattern only, not the number conversions that parse also needs.
    return versionPattern().match(text).hasMatch();
}

QString Version::normalised() const
{
    QStringList segments;
    for (const int segment : m_release) {
        segments << QString::number(segment);
    }
    QString text = segments.join(QLatin1Char('.'));
    if (!m_preTag.isEmpty()) {
        // preNumber is always written, so 1.0rc normalises to 1.0rc0.
        text += m_preTag + QString::number(m_preNumber);
    }
    if (m_post >= 0) {
        text += QStringLiteral(".post") + QString::number(m_post);
    }
    if (m_dev >= 0) {
        text += QStringLiteral(".dev") + QString::number(m_dev);
    }
    return text;
}

std::strong_ordering Version::operator<=>(const Version& other) const
{
    const size_t length = std::max(m_release.size(), other.m_release.size());
    for (size_t i = 0; i < length; ++i) {
        // Missing trailing segments count as 0, so 1.0 and 1.0.0 compare equal.
        const int mine = i < m_release.size() ? m_release[i] : 0;
        const int theirs = i < other.m_release.size() ? other.m_release[i] : 0;
        if (mine != theirs) {
            return mine <=> theirs;
        }
    }
    // Within one release: a bare development build first, then the pre-releases in tag
    // order, the release itself, and its post-releases.
    const auto phase = [](const Version& v) {
        // Only a bare development build takes phase 0; 1.0.post1.dev0 stays in phase 2.
        if (v.m_preTag.isEmpty() && v.m_post < 0 && v.m_dev >= 0) {
            return std::tuple{0, 0, 0};
        }
        if (!v.m_preTag.isEmpty()) {
            // Example: 1.0.dev1 < 1.0a1 < 1.0b2 < 1.0rc1 < 1.0, as phases (0,0,0), (1,0,1),
            // (1,1,2), (1,2,1), (2,0,0).
            return std::tuple{1, tagRank(v.m_preTag), v.m_preNumber};
        }
        return std::tuple{2, 0, 0};
    };
    if (const auto order = phase(*this) <=> phase(other); order != 0) {
        return order;
    }
    if (m_post != other.m_post) {
        // A value of -1 for no post sorts a release before its post-releases.
        return m_post <=> other.m_post;
    }
    // A development build of a pre- or post-release comes before it; -1 means none.
    const int myDev = m_dev < 0 ? std::numeric_limits<int>::max() : m_dev;
    const int theirDev = other.m_dev < 0 ? std::numeric_limits<int>::max() : other.m_dev;
    return myDev <=> theirDev;
}

}  // namespace util
