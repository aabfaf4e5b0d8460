/*
 * Turns the unit's reply text into Reply values. The "array" and "matrix" formatters strip the
 * reply's ends, split it on ";" (and on "," within a row) and read every piece with
 * tryParseDouble. tryParseDouble checks the grammar with isDecimal before passing the text to
 * strtod_l under a fixed "C" locale. processAuto first tests the whole reply against the three
 * ReplyPattern automata and converts only a reply that fits, falling back to text. formatReply
 * picks a formatter by name from a table built once.
 */
#include "vantorix/Formatters.h"

#include "util/Failures.h"
#include "vantorix/ReplyPattern.h"

#include <locale.h>
#include <stdlib.h>
#include <string>

namespace vantorix {

namespace {

// A sign, digits, an optional fraction and an optional exponent; the exponent may itself carry a
// fraction, so "1e2.5" matches here although isDecimal refuses it.
const QString numberPattern = QStringLiteral("(\\-|\\+)?[0-9]+(\\.[0-9]+)?(e-?[0-9]+(\\.[0-9]+)?)?");

// The characters stripReply removes from either end of a reply; "," is not among them, so a matrix
// row's separators stay.
bool isStripped(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char(';') || c == QLatin1Char('[') || c == QLatin1Char(']');
}

// Long text is cut to its first 80 characters plus "..." so that failure messages stay short.
QString shown(QStringView text)
{
    constexpr qsizetype limit = 80;
    return text.size() > limit ? text.left(limit).toString() + QStringLiteral("...") : text.toString();
}

[[noreturn]] void notANumber(QStringView text)
{
    throw util::NumberConversionError(QStringLiteral("could not convert string to float: '%1'").arg(shown(text)));
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks the decimal grammar so that the C library's reader sees nothing it would read
// differently (hexadecimal forms, "nan(...)", leading blanks).
bool isDecimal(const std::string& s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::string rest = s.substr(i);
    for (char& c : rest) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // The words are compared in lower case after the sign, so "-INF" and "NaN" pass; they skip the
    // digit checks entirely.
    if (rest == "inf" || rest == "infinity" || rest == "nan") {
        return true;
    }
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    // A point alone ("." or "+.") has no digits and is refused; "5." and ".5" pass because digits
    // on both sides of the point count together.
    if (digits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        size_t exponentDigits = 0;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++exponentDigits;
        }
        // An "e" must be followed by at least one digit: "1e" and "1e+" are refused.
        if (exponentDigits == 0) {
            return false;
        }
    }
    // Anything left over refuses the whole text: "1.2.3" stops at the second point.
    return i == s.size();
}

locale_t cLocale()
{
    // Readers of the C library follow the process locale, which the application sets from
    // the desktop; replies always use a decimal point.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

const QString& numberRegexText()
{
    return numberPattern;
}

const QString& matrixRegexText()
{
    static const QString text = QStringLiteral("(\\[(%1,%1(;?))+\\])\\n?").arg(numberPattern);
    return text;
}

const QString& arrayRegexText()
{
    static const QString text = QStringLiteral("(\\[(%1(;?))+\\])\\n?").arg(numberPattern);
    return text;
}

const QString& numberReplyRegexText()
{
    static const QString text = QStringLiteral("%1\\n?").arg(numberPattern);
    return text;
}

const ReplyPattern& reMatrix()
{
    static const ReplyPattern pattern(matrixRegexText());
    return pattern;
}

const ReplyPattern& reArray()
{
    static const ReplyPattern pattern(arrayRegexText());
    return pattern;
}

const ReplyPattern& reNumber()
{
    static const ReplyPattern pattern(numberReplyRegexText());
    return pattern;
}

std::optional<double> tryParseDouble(QStringView text)
{
    // Surrounding white space goes first, underscores are dropped, and every other character must
    // be non-NUL ASCII, so strtod_l gets exactly what isDecimal checked. Example: " 1_000 "
    // becomes "1000" and gives 1000.0; "1__0" fails because the first underscore has no digit
    // after it.
    const QStringView trimmed = text.trimmed();
    std::string ascii;
    ascii.reserve(static_cast<size_t>(trimmed.size()));
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed.at(i).unicode();
        if (c == u'_') {
            // Only a single underscore between two digits groups them.
            const auto isAsciiDigit = [](QChar d) { return d.unicode() >= u'0' && d.unicode() <= u'9'; };
            if (i == 0 || i + 1 >= trimmed.size() || !isAsciiDigit(trimmed.at(i - 1)) ||
                !isAsciiDigit(trimmed.at(i + 1))) {
                return std::nullopt;
            }
            continue;
        }
        // A NUL would end the C string early and let strtod_l read less than the whole text;
        // characters from 128 up have no one-byte form here.
        if (c == 0 || c >= 128) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(c));
    }
    if (!isDecimal(ascii)) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, cLocale());
    // The value counts only when strtod_l consumed every character.
    if (end != ascii.c_str() + ascii.size()) {
        return std::nullopt;
    }
    return value;
}

double parseDouble(QStringView text)
{
    const std::optional<double> value = tryParseDouble(text);
    if (!value) {
        notANumber(text);
    }
    return *value;
}

std::optional<Array> readArray(const QString& reply, QString* failedPiece)
{
    Array values;
    // Empty pieces are kept, so "1;;2" fails on its empty middle piece instead of reading as two
    // values; an empty reply gives one empty piece and fails too.
    for (const QString& piece : stripReply(reply).split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
        const std::optional<double> value = tryParseDouble(piece);
        if (!value) {
            if (failedPiece) {
                *failedPiece = piece;
            }
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

std::optional<Matrix> readMatrix(const QString& reply, QString* failedPiece)
{
    Matrix rows;
    // Rows split on ";" and values within a row on ",": "[1,2;3,4]\n" gives [[1,2],[3,4]]. Rows
    // may differ in length, since nothing compares them.
    for (const QString& row : stripReply(reply).split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
        Array values;
        for (const QString& piece : row.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
            const std::optional<double> value = tryParseDouble(piece);
            if (!value) {
                if (failedPiece) {
                    *failedPiece = piece;
                }
                return std::nullopt;
            }
            values.push_back(*value);
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

QString stripReply(const QString& reply)
{
    qsizetype first = 0;
    qsizetype last = reply.size();
    // first never passes last, so a reply made only of stripped characters gives empty text:
    // "[]\n" becomes "".
    while (first < last && isStripped(reply.at(first))) {
        ++first;
    }
    while (last > first && isStripped(reply.at(last - 1))) {
        --last;
    }
    return reply.mid(first, last - first);
}

Reply formatStrip(const QString& reply)
{
    return stripReply(reply);
}

Reply formatArray(const QString& reply)
{
    QString failed;
    std::optional<Array> values = readArray(reply, &failed);
    // failed holds the piece that did not convert, so the message quotes that piece rather than
    // the whole reply.
    if (!values) {
        notANumber(failed);
    }
    return std::move(*values);
}

Reply formatMatrix(const QString& reply)
{
    QString failed;
    std::optional<Matrix> rows = readMatrix(reply, &failed);
    if (!rows) {
        notANumber(failed);
    }
    return std::move(*rows);
}

Reply formatNumber(const QString& reply)
{
    return parseDouble(reply);
}

Reply formatNone(const QString& reply)
{
    return reply;
}

Reply processAuto(const QString& reply)
{
    // A reply can have the form of a matrix, an array or a number and still not convert
    // (an exponent with a fraction, numbers run together); it then goes on as text.
    if (reMatrix().matchesWhole(reply)) {
        if (std::optional<Matrix> rows = readMatrix(reply)) {
            return std::move(*rows);
        }
    }
    if (reArray().matchesWhole(reply)) {
        if (std::optional<Array> values = readArray(reply)) {
            return std::move(*values);
        }
    }
    if (reNumber().matchesWhole(reply)) {
        if (const std::optional<double> value = tryParseDouble(reply)) {
            return *value;
        }
    }
    // Multi-line text is stripped before it is split: "a\nb\n" gives the list ["a", "b"], while
    // "ok\n" collapses to the text "ok". Text without a newline is returned unstripped, brackets
    // included.
    if (reply.contains(QLatin1Char('\n'))) {
        const QStringList lines = stripReply(reply).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
        if (lines.size() == 1) {
            return lines.front();
        }
        return lines;
    }
    return reply;
}

const std::map<QString, Formatter>& formatters()
{
    // Built on first use and shared afterwards. Names are case-sensitive, so "Auto" finds nothing
    // and formatReply returns the reply unchanged.
    static const std::map<QString, Formatter> table{
        {QStringLiteral("auto"), &processAuto},    {QStringLiteral("strip"), &formatStrip},
        {QStringLiteral("array"), &formatArray},   {QStringLiteral("matrix"), &formatMatrix},
        {QStringLiteral("number"), &formatNumber}, {QStringLiteral("none"), &formatNone},
    };
    return table;
}

Reply formatReply(const QString& reply, const std::optional<QString>& format)
{
    if (format) {
        const auto& table = formatters();
        if (const auto found = table.find(*format); found != table.end()) {
            return found->second(reply);
        }
    }
    return reply;
}

}  // namespace vantorix
