#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <compare>

namespace models {

// A duration in hours, minutes and seconds. One built field by field stays as built; one
// made from seconds, or by arithmetic, is normalised (minutes 0 to 59, seconds 0 to below
// 60, hours rounded toward minus infinity, so -1 s is -1 h 59 min 59 s). Comparisons and
// arithmetic use the total seconds; numbers stand for seconds, on either side.
struct LongTime {
    long long hours = 0;
    long long minutes = 0;
    double seconds = 0.0;

    LongTime() = default;
    LongTime(long long h, long long m, double s) : hours(h), minutes(m), seconds(s) {}

    // Fails with util::BadArgument for a time that is not finite or has more hours than
    // fit in a long long.
    static LongTime fromSeconds(double t);
    // For values that come untyped (settings): numbers and booleans as above, anything
    // else fails with util::TypeError naming its type.
    static LongTime fromSeconds(const QVariant& t);

    double asSeconds() const
    {
        return static_cast<double>(hours) * 3600.0 + static_cast<double>(minutes) * 60.0 + seconds;
    }
    double asMinutes() const
    {
        return static_cast<double>(hours) * 60.0 + static_cast<double>(minutes) + seconds / 60.0;
    }
    double asHours() const
    {
        return static_cast<double>(hours) + static_cast<double>(minutes) / 60.0 + seconds / 3600.0;
    }

    explicit operator bool() const { return asSeconds() > 0.0; }
    explicit operator double() const { return asSeconds(); }

    // "01:01:01": hours at least two digits, minutes two, seconds rounded (halves to even)
    // to at least two.
    QString toString() const;

    LongTime& operator+=(double t) { return *this = fromSeconds(asSeconds() + t); }
    LongTime& operator+=(const LongTime& t) { return *this += t.asSeconds(); }
    LongTime& operator-=(double t) { return *this = fromSeconds(asSeconds() - t); }
    LongTime& operator-=(const LongTime& t) { return *this -= t.asSeconds(); }

    friend LongTime operator+(const LongTime& a, double b) { return fromSeconds(a.asSeconds() + b); }
    friend LongTime operator+(double a, const LongTime& b) { return fromSeconds(a + b.asSeconds()); }
    friend LongTime operator+(const LongTime& a, const LongTime& b)
    {
        return fromSeconds(a.asSeconds() + b.asSeconds());
    }
    friend LongTime operator-(const LongTime& a, double b) { return fromSeconds(a.asSeconds() - b); }
    friend LongTime operator-(const LongTime& a, const LongTime& b)
    {
        return fromSeconds(a.asSeconds() - b.asSeconds());
    }

    friend bool operator==(const LongTime& a, const LongTime& b) { return a.asSeconds() == b.asSeconds(); }
    friend bool operator==(const LongTime& a, double b) { return a.asSeconds() == b; }
    friend std::partial_ordering operator<=>(const LongTime& a, const LongTime& b)
    {
        return a.asSeconds() <=> b.asSeconds();
    }
    friend std::partial_ordering operator<=>(const LongTime& a, double b) { return a.asSeconds() <=> b; }
};

}  // namespace models

Q_DECLARE_METATYPE(models::LongTime)
