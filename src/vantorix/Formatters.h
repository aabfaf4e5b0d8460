#pragma once

#include "vantorix/Reply.h"

#include <QString>

#include <map>
#include <optional>

namespace vantorix {

class ReplyPattern;

using Formatter = Reply (*)(const QString& reply);

// The reply patterns, written as the unit's replies are documented; each must match the
// whole reply.
const QString& numberRegexText();       // the number pattern, number_regex
const QString& matrixRegexText();       // re_matrix
const QString& arrayRegexText();        // re_array
const QString& numberReplyRegexText();  // re_number
const ReplyPattern& reMatrix();
const ReplyPattern& reArray();
const ReplyPattern& reNumber();

// The formatters by name: "auto", "strip", "array", "matrix", "number" and "none".
const std::map<QString, Formatter>& formatters();

// Formats a reply with the formatter of that name; an absent or unknown name gives the
// reply text unchanged.
Reply formatReply(const QString& reply, const std::optional<QString>& format);

// The automatic formatter: a matrix, an array or a number when the whole reply has that
// form, else the text without its surrounding newlines and brackets, split into lines
// when it has several. It never fails.
Reply processAuto(const QString& reply);
// The reply without newlines, ";", "[" and "]" at either end.
Reply formatStrip(const QString& reply);
// These three fail with util::NumberConversionError on a reply that does not fit.
Reply formatArray(const QString& reply);
Reply formatMatrix(const QString& reply);
Reply formatNumber(const QString& reply);
Reply formatNone(const QString& reply);

QString stripReply(const QString& reply);
// A double as the unit's replies write them: an optional sign, decimal digits with an
// optional point and exponent ("e" or "E"), "inf", "infinity" or "nan" in any case, digits
// grouped by single underscores, surrounding white space allowed. Out-of-range magnitudes
// become infinity or zero. Fails with util::NumberConversionError.
double parseDouble(QStringView text);
std::optional<double> tryParseDouble(QStringView text);
// The "array" and "matrix" readings without failures: absent when a piece is not a
// number, which is then named in failedPiece if given.
std::optional<Array> readArray(const QString& reply, QString* failedPiece = nullptr);
std::optional<Matrix> readMatrix(const QString& reply, QString* failedPiece = nullptr);

}  // namespace vantorix
