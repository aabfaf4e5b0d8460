// Feeds arbitrary reply bytes through the reply decoding, every formatter and the serial
// number decode. Anything other than the documented failure kinds is a finding, and so is
// any disagreement between the linear reply matcher and a regular-expression engine.
#include "util/Failures.h"
#include "vantorix/Formatters.h"
#include "vantorix/ReplyPattern.h"
#include "vantorix/ReplyText.h"
#include "vantorix/SerialNumber.h"

#include <QRegularExpression>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct CheckedPattern {
    const vantorix::ReplyPattern* linear;
    QRegularExpression regex;
};

const std::array<CheckedPattern, 3>& patterns()
{
    static const std::array<CheckedPattern, 3> all{{
        {&vantorix::reMatrix(), QRegularExpression(QRegularExpression::anchoredPattern(vantorix::matrixRegexText()))},
        {&vantorix::reArray(), QRegularExpression(QRegularExpression::anchoredPattern(vantorix::arrayRegexText()))},
        {&vantorix::reNumber(),
         QRegularExpression(QRegularExpression::anchoredPattern(vantorix::numberReplyRegexText()))},
    }};
    return all;
}

// Backtracking grows exponentially with runs of digits; short texts keep the check quick.
constexpr qsizetype crossCheckLength = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString reply;
    try {
        reply = vantorix::decodeReply(bytes, QStringLiteral("fuzz"));
    } catch (const util::ReplyEncodingError&) {
        // Go on with the bytes read one to a character, so that formatters see them too.
        reply = QString::fromLatin1(bytes);
    }

    const vantorix::Reply automatic = vantorix::processAuto(reply);  // never fails
    (void)automatic.truthValue();
    (void)automatic.toString();
    (void)vantorix::readArray(reply);
    (void)vantorix::readMatrix(reply);
    (void)vantorix::tryParseDouble(reply);
    (void)vantorix::parseSerial(reply);
    // The throwing forms wrap the ones above; a failure captures and names its stack,
    // which is slow, so they run on a share of the inputs only.
    if (size % 8 == 0) {
        for (const auto& [name, formatter] : vantorix::formatters()) {
            try {
                (void)formatter(reply);
            } catch (const util::NumberConversionError&) {
            }
        }
        try {
            (void)vantorix::decodeSerial(reply);
        } catch (const util::NumberConversionError&) {
        }
    }

    if (reply.size() <= crossCheckLength) {
        for (const CheckedPattern& pattern : patterns()) {
            if (pattern.linear->matchesWhole(reply) != pattern.regex.match(reply).hasMatch()) {
                std::fprintf(stderr, "pattern %s disagrees on '%s'\n", qPrintable(pattern.linear->pattern()),
                             qPrintable(reply));
                std::abort();
            }
        }
    }
    return 0;
}
