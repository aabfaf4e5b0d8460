/*
 * Tests util::Version: parse brings the many spellings of pre-, post- and dev-release tags to one
 * normalised text. Comparison orders segments as numbers, and within a release dev comes before
 * alpha, beta, rc, the release itself and post. Missing trailing segments count as zero, and text
 * that is not a single version makes parse throw BadArgument and isValid return false.
 */
#include "util/Failures.h"
#include "util/Version.h"

#include <QTest>

using util::Version;

class TestVersion : public QObject {
    Q_OBJECT

private slots:
    // A leading "v" and blanks are dropped, and a tag without a number gets 0. "c", "pre" and
    // "preview" all become "rc", and "-", "_" and "." before a tag are accepted. A bare "-3" means
    // post-release 3.
    void normalises_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("release") << "2.4.1"
                                 << "2.4.1";
        QTest::newRow("blanks and v") << " v1.0.2 "
                                      << "1.0.2";
        QTest::newRow("beta after point") << "2.1.0.beta1"
                                          << "2.1.0b1";
        QTest::newRow("alpha direct") << "1.0alpha"
                                      << "1.0a0";
        QTest::newRow("c is rc") << "1.0c3"
                                 << "1.0rc3";
        QTest::newRow("preview") << "1.0-preview2"
                                 << "1.0rc2";
        QTest::newRow("pre underscore") << "1.0_pre_1"
                                        << "1.0rc1";
        QTest::newRow("post") << "1.0-post2"
                              << "1.0.post2";
        QTest::newRow("implicit post") << "1.0-3"
                                       << "1.0.post3";
        QTest::newRow("dev") << "3.0_dev"
                             << "3.0.dev0";
        QTest::newRow("pre and dev") << "3.0rc1.dev2"
                                     << "3.0rc1.dev2";
    }
    void normalises()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(Version::parse(text).normalised(), normalised);
    }

    // Rows are ordered pairs; "2.9.0" against "2.10.0" shows segments are compared as numbers, not
    // as text.
    void orders_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("numeric not textual") << "2.9.0"
                                             << "2.10.0";
        QTest::newRow("firmware threshold") << "2.3.9"
                                            << "2.4.0";
        QTest::newRow("pre before release") << "2.4.0rc1"
                                            << "2.4.0";
        QTest::newRow("alpha before beta") << "2.4.0a5"
                                           << "2.4.0b1";
        QTest::newRow("beta before rc") << "2.4.0b9"
                                        << "2.4.0rc1";
        QTest::newRow("dev first") << "2.4.0.dev1"
                                   << "2.4.0a1";
        QTest::newRow("post after") << "2.4.0"
                                    << "2.4.0.post1";
        QTest::newRow("fallback") << "1.0.0"
                                  << "2.0.2";
    }
    void orders()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        // Both operators are checked so that each direction of the comparison is covered.
        QVERIFY(Version::parse(lower) < Version::parse(higher));
        QVERIFY(Version::parse(higher) > Version::parse(lower));
    }

    void missingSegmentsCountAsZero()
    {
        // "2.4" pads to "2.4.0", so the two are equal and >= holds.
        QCOMPARE(Version::parse("2.4"), Version::parse("2.4.0"));
        QVERIFY(Version::parse("2.4.0") >= Version::parse("2.4"));
    }

    // Empty text, words, two versions joined by a comma, a leading point and trailing characters
    // are all refused.
    void refusesTextThatIsNoVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "firmware";
        QTest::newRow("two versions") << "1.0.2,2.4.1";
        QTest::newRow("leading point") << ".2.4";
        QTest::newRow("trailing junk") << "2.4.1x";
    }
    void refusesTextThatIsNoVersion()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(util::BadArgument, Version::parse(text));
        QVERIFY(!Version::isValid(text));
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "test_version.moc"
