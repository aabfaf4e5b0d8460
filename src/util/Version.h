#pragma once

#include <QString>

#include <compare>
#include <vector>

namespace util {

// A version such as 2.4.1, 2.1.0b1, v1.0rc2, 2.0.post1 or 3.0.dev4. Releases compare
// segment by segment with missing trailing segments as 0; within one release a
// development build sorts first, then pre-releases (a < b < rc), the release, and its
// post-releases.
class Version {
public:
    // Fails with util::BadArgument naming the text when it is not a version.
    static Version parse(const QString& text);
    static bool isValid(const QString& text);

    const std::vector<int>& release() const { return m_release; }
    // "a", "b", "rc" or empty.
    const QString& preTag() const { return m_preTag; }
    int preNumber() const { return m_preNumber; }
    bool isPreRelease() const { return !m_preTag.isEmpty() || m_dev >= 0; }
    // -1 where the part is absent.
    int post() const { return m_post; }
    int dev() const { return m_dev; }

    // 2.1.0.beta1 -> "2.1.0b1"; 1.0-post2 -> "1.0.post2"; 3.0_dev -> "3.0.dev0".
    QString normalised() const;
    QString toString() const { return normalised(); }

    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const { return (*this <=> other) == 0; }

private:
    std::vector<int> m_release;
    QString m_preTag;
    int m_preNumber = 0;
    int m_post = -1;
    int m_dev = -1;
};

}  // namespace util
