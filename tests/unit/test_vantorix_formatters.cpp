/*
 * Tests how reply text becomes a Reply. processAuto matches the text against matrix, array and
 * number patterns and, when a matching form fails to convert, keeps it as text. formatReply
 * applies a named formatter and throws NumberConversionError when the reply does not fit, and
 * parseDouble's accepted and rejected spellings are pinned. ReplyPattern's linear matcher is
 * checked against QRegularExpression on random texts and on very long runs of digits. The file
 * ends with UTF-8 decoding of reply bytes and serial numbers split into bit fields.
 */
#include "util/Failures.h"
#include "vantorix/Formatters.h"
#include "vantorix/ReplyPattern.h"
#include "vantorix/ReplyText.h"
#include "vantorix/SerialNumber.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

using vantorix::Array;
using vantorix::Matrix;
using vantorix::Reply;

// Each data slot's rows are run by the slot of the same name without the _data suffix.
class TestVantorixFormatters : public QObject {
    Q_OBJECT

private slots:
    // Brackets and a trailing newline are dropped. One bracketed value gives an Array and ";"
    // separates array items, while "," puts values in matrix rows. Text that matches no form comes
    // back as text, several lines come back as a list, and "[x]" gives plain "x".
    void processAutoReadsReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Reply>("expected");
        QTest::newRow("one-row matrix") << "[0.5,1.2e-3]\n" << Reply(Matrix{{0.5, 0.0012}});
        QTest::newRow("two rows") << "[1.0,2.0;3.0,4.0;]" << Reply(Matrix{{1.0, 2.0}, {3.0, 4.0}});
        QTest::newRow("signed matrix") << "[-1.5,+2e-3]" << Reply(Matrix{{-1.5, 0.002}});
        QTest::newRow("one-element array") << "[1.25]" << Reply(Array{1.25});
        QTest::newRow("array") << "[1.0;2.0;]" << Reply(Array{1.0, 2.0});
        QTest::newRow("array with newline") << "[0.75]\n" << Reply(Array{0.75});
        QTest::newRow("integer") << "3\n" << Reply(3.0);
        QTest::newRow("negative") << "-1.5" << Reply(-1.5);
        QTest::newRow("plus sign") << "+2" << Reply(2.0);
        QTest::newRow("exponent") << "2.25e-05\n" << Reply(2.25e-05);
        QTest::newRow("versions") << "1.0.2,2.4.1\n" << Reply("1.0.2,2.4.1");
        QTest::newRow("word") << "true\n" << Reply("true");
        QTest::newRow("empty") << "" << Reply("");
        // parseDouble accepts "1E+3" and ".5", but the automatic number pattern does not, so these
        // spellings stay text.
        QTest::newRow("upper-case exponent") << "1E-5" << Reply("1E-5");
        QTest::newRow("plus in exponent") << "2.5e+3" << Reply("2.5e+3");
        QTest::newRow("leading point") << ".5" << Reply(".5");
        // The second newline keeps the number pattern from matching, so the reply is text "3"; a
        // carriage return is not stripped at all.
        QTest::newRow("two newlines") << "3\n\n" << Reply("3");
        QTest::newRow("carriage return stays") << "3\r\n" << Reply("3\r");
        QTest::newRow("lines") << "a\nb\n" << Reply(QStringList{"a", "b"});
        QTest::newRow("bracketed word") << "[x]\n" << Reply("x");
        QTest::newRow("text without newline") << "V-610" << Reply("V-610");
        // The forms match but do not convert: they go on as text, never a failure.
        QTest::newRow("exponent with fraction") << "1e-3.5\n" << Reply("1e-3.5");
        QTest::newRow("numbers run together") << "[1.51.5]" << Reply("[1.51.5]");
        QTest::newRow("array of run-together") << "[1e1.5;2]\n" << Reply("1e1.5;2");
        // Rows without a separator still have the matrix form; the formatter then splits
        // at ";" and "," only.
        QTest::newRow("rows run together") << "[1,23,4]" << Reply(Matrix{{1.0, 23.0, 4.0}});
    }
    // Compared with == and printed through toString, so a failing row shows both replies.
    void processAutoReadsReplies()
    {
        QFETCH(QString, reply);
        QFETCH(Reply, expected);
        const Reply got = vantorix::processAuto(reply);
        QVERIFY2(got == expected, qPrintable(got.toString() + " != " + expected.toString()));
    }

    // "strip" removes brackets, ";" and newline only at the ends, so ";[a]b[;\n" keeps its inner
    // "]b[" up to "a]b". "array" allows blanks around pieces, and a bare number gives a
    // one-element array. "number" trims blanks and takes spellings the automatic pattern refuses.
    void formattersByName_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Reply>("expected");
        QTest::newRow("strip") << "strip"
                               << "[1.0;2.0;]\n"
                               << Reply("1.0;2.0");
        QTest::newRow("strip keeps inner") << "strip"
                                           << ";[a]b[;\n"
                                           << Reply("a]b");
        QTest::newRow("array") << "array"
                               << "[1.0;2.0;]\n"
                               << Reply(Array{1.0, 2.0});
        QTest::newRow("array with blanks") << "array"
                                           << "[ 1.5 ; 2 ]" << Reply(Array{1.5, 2.0});
        QTest::newRow("array of one") << "array"
                                      << "7" << Reply(Array{7.0});
        QTest::newRow("matrix") << "matrix"
                                << "[1,2;3,4]\n"
                                << Reply(Matrix{{1.0, 2.0}, {3.0, 4.0}});
        QTest::newRow("number") << "number"
                                << "  1.5e3 \n"
                                << Reply(1500.0);
        QTest::newRow("number, upper-case exponent") << "number"
                                                     << "1E-5" << Reply(1e-5);
        QTest::newRow("number inf") << "number"
                                    << "-Infinity" << Reply(-std::numeric_limits<double>::infinity());
        QTest::newRow("none") << "none"
                              << "[1.0]\n"
                              << Reply("[1.0]\n");
        // "none" and an unknown name return the reply untouched, while "auto" is processAuto.
        QTest::newRow("auto") << "auto"
                              << "[1.0]\n"
                              << Reply(Array{1.0});
        QTest::newRow("unknown name is raw") << "nonsense"
                                             << "3\n"
                                             << Reply("3\n");
    }
    void formattersByName()
    {
        QFETCH(QString, format);
        QFETCH(QString, reply);
        QFETCH(Reply, expected);
        const Reply got = vantorix::formatReply(reply, format);
        QVERIFY2(got == expected, qPrintable(got.toString() + " != " + expected.toString()));
    }

    // No format at all also means the raw reply.
    void absentFormatIsRaw()
    {
        QCOMPARE(vantorix::formatReply(QStringLiteral("81521404D2\n"), std::nullopt), Reply("81521404D2\n"));
    }

    // An array may end with ";" but may not hold a "," pair or an empty piece between separators;
    // a matrix may not hold an empty piece after ",".
    void formattersFailOnRepliesThatDoNotFit_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reply");
        QTest::newRow("number of empty") << "number"
                                         << "";
        QTest::newRow("number of text") << "number"
                                        << "true\n";
        QTest::newRow("number of array") << "number"
                                         << "[1.0]";
        QTest::newRow("array of empty") << "array"
                                        << "";
        QTest::newRow("array of text") << "array"
                                       << "[a;b]";
        QTest::newRow("array of pair") << "array"
                                       << "[1.0,2.0]";
        QTest::newRow("array with empty piece") << "array"
                                                << "[1.0;;2.0]";
        QTest::newRow("matrix of empty") << "matrix"
                                         << "";
        QTest::newRow("matrix of text") << "matrix"
                                        << "[x,y]";
        QTest::newRow("matrix with empty piece") << "matrix"
                                                 << "[1.0,]";
    }
    void formattersFailOnRepliesThatDoNotFit()
    {
        QFETCH(QString, format);
        QFETCH(QString, reply);
        // The rows that make a named formatter throw must still give a reply from processAuto; an
        // exception there would fail the test.
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, vantorix::formatReply(reply, format));
        // The automatic formatter never fails on the same reply.
        vantorix::processAuto(reply);
    }

    // The failure message quotes the piece that did not convert.
    void failuresNameThePieceThatIsNotANumber()
    {
        try {
            vantorix::formatMatrix(QStringLiteral("[1.0,2.0;3.0,x]\n"));
            QFAIL("converted");
        } catch (const util::NumberConversionError& failure) {
            QCOMPARE(failure.message(), QStringLiteral("could not convert string to float: 'x'"));
        }
        QString failed;
        // readArray gives an empty optional and writes the failing piece through the pointer. For
        // "[1;;2]" that piece is empty.
        QVERIFY(!vantorix::readArray(QStringLiteral("[1;;2]"), &failed));
        QCOMPARE(failed, QString(""));
        QCOMPARE(vantorix::readArray(QStringLiteral("[1;2]")), std::optional<Array>(Array{1.0, 2.0}));
        // parseSerial reports failure through an empty optional instead of throwing.
        QVERIFY(!vantorix::parseSerial(QStringLiteral("xyz")));
    }

    // Blanks around the text, single underscores between digits and a point at either end are
    // accepted. Overflow gives infinity and underflow zero. The last row must be read to the same
    // double that 0.1 + 0.2 gives.
    void parseDoubleReadsWhatRepliesHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("plain") << "1.5" << 1.5;
        QTest::newRow("blanks") << " \t1.5\n" << 1.5;
        QTest::newRow("grouped") << "1_000.5" << 1000.5;
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("exponent") << "1E+3" << 1000.0;
        QTest::newRow("inf") << "inf" << inf;
        QTest::newRow("-Infinity") << "-Infinity" << -inf;
        QTest::newRow("overflow") << "1e400" << inf;
        QTest::newRow("underflow") << "1e-400" << 0.0;
        QTest::newRow("shortest") << "0.30000000000000004" << 0.1 + 0.2;
    }
    void parseDoubleReadsWhatRepliesHold()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(vantorix::parseDouble(text), value);
    }

    // Each row must throw: a doubled or leading underscore, hexadecimal, a NaN payload, a decimal
    // comma, two points, an exponent without digits, non-ASCII digits or a NUL.
    void parseDoubleRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
        QTest::newRow("double underscore") << "1__0";
        QTest::newRow("leading underscore") << "_1";
        QTest::newRow("hexadecimal") << "0x10";
        QTest::newRow("nan with payload") << "nan(1)";
        QTest::newRow("comma") << "1,5";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("bare exponent") << "1e";
        QTest::newRow("other digits") << QString::fromUtf8("\xd9\xa1");
        QTest::newRow("nul") << QString(QChar(0)) + "1";
    }
    void parseDoubleRejects()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, vantorix::parseDouble(text));
    }

    // NaN never compares equal to itself, so std::isnan is the check.
    void nanReadsAsNan() { QVERIFY(std::isnan(vantorix::parseDouble(u"NaN"))); }

    // The linear matcher accepts exactly what a regular-expression engine accepts for the
    // three reply patterns, on texts made of the characters the patterns care about.
    void patternsAgreeWithRegularExpressions()
    {
        // Each linear matcher is paired with a QRegularExpression built from the same pattern
        // text. The anchored form makes the regex match the whole text, as matchesWhole does.
        const std::array<std::pair<const vantorix::ReplyPattern*, QRegularExpression>, 3> patterns{{
            {&vantorix::reMatrix(),
             QRegularExpression(QRegularExpression::anchoredPattern(vantorix::matrixRegexText()))},
            {&vantorix::reArray(), QRegularExpression(QRegularExpression::anchoredPattern(vantorix::arrayRegexText()))},
            {&vantorix::reNumber(),
             QRegularExpression(QRegularExpression::anchoredPattern(vantorix::numberReplyRegexText()))},
        }};
        // Digits come first so that bounded(10) picks only digits; "x" and a space stand for
        // characters no pattern accepts.
        const QString alphabet = QStringLiteral("0123456789+-.e;,[]\nEx ");
        // A fixed seed, so a failing text shows up again on every run.
        QRandomGenerator generator(1215);
        int matches = 0;
        // bounded(1, 16) excludes 16, so texts have 1 to 15 characters.
        for (int i = 0; i < 60000; ++i) {
            QString text;
            const int length = generator.bounded(1, 16);
            for (int k = 0; k < length; ++k) {
                // Weighted toward digits and separators so that many texts match.
                const int pick = generator.bounded(100);
                // About half the picks are forced digits; the rest may be any character, digits
                // included.
                text +=
                    pick < 50 ? alphabet.at(generator.bounded(10)) : alphabet.at(generator.bounded(alphabet.size()));
            }
            // One text in three is bracketed so that the matrix and array forms are met often.
            if (generator.bounded(3) == 0) {
                text = QLatin1Char('[') + text + QLatin1Char(']');
            }
            for (const auto& [linear, regex] : patterns) {
                const bool expected = regex.match(text).hasMatch();
                matches += expected ? 1 : 0;
                QVERIFY2(linear->matchesWhole(text) == expected,
                         qPrintable(QStringLiteral("%1 on '%2'").arg(linear->pattern(), text)));
            }
        }
        // Checks that enough texts matched for the agreement to mean something, not only agreement
        // on non-matches.
        QVERIFY(matches > 1000);
    }

    // A backtracking engine takes exponential time over these; the replies must still be
    // read at once.
    void longRunsOfDigitsAreReadAsText()
    {
        // Each call must return at once on 20000 digits. The first two texts fit no form, one
        // through the "x" and one through the missing closing bracket, and come back unchanged.
        // The third reads as one long number.
        const QString digits(20000, QLatin1Char('7'));
        QCOMPARE(vantorix::processAuto(QLatin1Char('[') + digits + QStringLiteral("x]")),
                 Reply(QLatin1Char('[') + digits + QStringLiteral("x]")));
        QCOMPARE(vantorix::processAuto(QLatin1Char('[') + digits + QStringLiteral(",1;2")),
                 Reply(QLatin1Char('[') + digits + QStringLiteral(",1;2")));
        QCOMPARE(vantorix::processAuto(QLatin1Char('[') + digits + QLatin1Char(']')).array().size(), size_t{1});
    }

    // The constructor throws BadArgument for syntax the matcher does not support: negated classes,
    // ".", counted repeats, backwards ranges and class escapes such as \d.
    void patternSyntaxOutsideTheKindFails_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("unclosed group") << "(ab";
        QTest::newRow("unclosed class") << "[0-9";
        QTest::newRow("negated class") << "[^0-9]";
        QTest::newRow("any character") << "a.b";
        QTest::newRow("counted repeat") << "a{2}";
        QTest::newRow("backwards range") << "[9-0]";
        QTest::newRow("class escape") << "\\d";
    }
    void patternSyntaxOutsideTheKindFails()
    {
        QFETCH(QString, pattern);
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, vantorix::ReplyPattern{pattern});
    }

    // Supported syntax includes alternation with an empty branch, and a repeated group that can
    // match nothing. It also includes classes with ranges and an escaped "-".
    void patternFeatures()
    {
        QVERIFY(vantorix::ReplyPattern(u"a(b|)c"_qs).matchesWhole(u"ac"));
        QVERIFY(vantorix::ReplyPattern(u"a(b|)c"_qs).matchesWhole(u"abc"));
        QVERIFY(vantorix::ReplyPattern(u"(a?)+b*"_qs).matchesWhole(u""));
        QVERIFY(vantorix::ReplyPattern(u"(a?)+b*"_qs).matchesWhole(u"aabbb"));
        QVERIFY(!vantorix::ReplyPattern(u"(a?)+b*"_qs).matchesWhole(u"aba"));
        QVERIFY(vantorix::ReplyPattern(u"[a-c\\-]+"_qs).matchesWhole(u"c-a"));
    }

    // Valid bytes decode to the same text as QString::fromUtf8, and no bytes give an empty
    // QString.
    void replyBytesDecodeAsUtf8()
    {
        QCOMPARE(vantorix::decodeReply(QByteArray("1.5\n"), QStringLiteral("peer")), QStringLiteral("1.5\n"));
        QCOMPARE(vantorix::decodeReply(QByteArray("2000 \xce\xbc\x41"), QStringLiteral("peer")),
                 QString::fromUtf8("2000 \xce\xbc\x41"));
        QCOMPARE(vantorix::decodeReply(QByteArray(), QStringLiteral("peer")), QString());
        // A byte order mark is part of the text, not dropped.
        QCOMPARE(vantorix::decodeReply(QByteArray("\xef\xbb\xbfx"), QStringLiteral("peer")).size(), 2);
    }

    // Each row is a different kind of invalid UTF-8: bad start byte, sequence cut short, overlong
    // form, encoded surrogate and stray continuation byte.
    void bytesThatAreNotUtf8Fail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("invalid start byte") << QByteArray("\xff\xfe");
        QTest::newRow("cut short at the end") << QByteArray("ab\xce");
        QTest::newRow("overlong") << QByteArray("\xc0\x80");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("lone continuation") << QByteArray("1\x80\n");
    }
    // The error message names the peer given as the second argument and carries frames.
    void bytesThatAreNotUtf8Fail()
    {
        QFETCH(QByteArray, bytes);
        try {
            vantorix::decodeReply(bytes, QStringLiteral("127.0.0.10:8888"));
            QFAIL("decoded");
        } catch (const util::ReplyEncodingError& failure) {
            QVERIFY(failure.message().contains(QStringLiteral("127.0.0.10:8888")));
            QVERIFY(!failure.frames().isEmpty());
        }
    }

    // A trailing newline, lower-case digits, surrounding blanks with CR LF and leading zeros all
    // decode to the same fields.
    void serialNumberDecodes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("as sent") << "81521404D2";
        QTest::newRow("with newline") << "81521404D2\n";
        QTest::newRow("lower case, blanks") << "  81521404d2\r\n";
        QTest::newRow("leading zeros") << "0000081521404D2";
    }
    void serialNumberDecodes()
    {
        QFETCH(QString, reply);
        const vantorix::SerialNumber serial = vantorix::decodeSerial(reply);
        QCOMPARE(serial.board_number, 1234);
        QCOMPARE(serial.week, 20);
        QCOMPARE(serial.year, 72);
        QCOMPARE(serial.model, 5);
        QCOMPARE(serial.product, 2);
    }

    void serialNumberFieldsAreCutByBits()
    {
        // Every field at its largest: 48 bits set.
        const vantorix::SerialNumber full = vantorix::decodeSerial(QStringLiteral("FFFFFFFFFFFF"));
        QCOMPARE(full, (vantorix::SerialNumber{65535, 63, 255, 255, 1023}));
        // Bits above the 48 do not leak into the product.
        QCOMPARE(vantorix::decodeSerial(QStringLiteral("1000000000000")).product, 0);
        // Turning the fields into value() and back with fromValue must give every field back
        // unchanged.
        const vantorix::SerialNumber sample{4321, 7, 66, 150, 3};
        QCOMPARE(vantorix::SerialNumber::fromValue(sample.value()), sample);
    }

    // Each row must throw: nothing but blanks, a non-hexadecimal digit, a sign, a "0x" prefix, an
    // inner blank or plain text.
    void serialNumberFailures_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " \n";
        QTest::newRow("not hexadecimal") << "81521404G2";
        QTest::newRow("negative") << "-5";
        QTest::newRow("prefixed") << "0x81521404D2";
        QTest::newRow("inner blank") << "8152 1404D2";
        QTest::newRow("text") << "V-610";
    }
    void serialNumberFailures()
    {
        QFETCH(QString, reply);
        QVERIFY_THROWS_EXCEPTION(util::NumberConversionError, vantorix::decodeSerial(reply));
    }
};

QTEST_GUILESS_MAIN(TestVantorixFormatters)
#include "test_vantorix_formatters.moc"
