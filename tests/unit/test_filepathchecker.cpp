/*
 * Checks files::validFullPathCheck and files::validSaveCheck against a scratch tree that
 * initTestCase builds once. The tree has a top directory every user may enter and write, a
 * subdirectory "ro" with no write bits, and a file "plain-file" that everyone may read and write.
 * Each check runs through verdict inside an Unprivileged guard. The expected string is empty for
 * an accepted path and otherwise the refusal's exact message. The rows also fix the order of the
 * checks: a missing directory is reported before a forbidden character, and a forbidden character
 * before an unwritable directory; cleanupTestCase gives the owner write access on "ro" again after
 * the last test.
 */
#include "KelvraFilePathChecker/FilePathChecker.h"
#include "support/Unprivileged.h"
#include "util/Failures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <unistd.h>

namespace {

// Shared by every forbidden-character row, including the one with a slash inside the file name
// passed to validSaveCheck.
const QString forbidden = QStringLiteral("File name cannot contain \\ / : * ? \" < > |");

}  // namespace

class TestFilePathChecker : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Set in initTestCase to the "ro" subdirectory, which keeps only read and execute bits, so the
    // unprivileged user cannot create files in it.
    QString m_readOnly;

    // "" when the path passes, else the refusal's message (any other failure fails the test).
    static QString verdict(const std::function<bool()>& check)
    {
        try {
            bool passed = false;
            {
                // The guard lives only in this inner block, so it is undone before verdict
                // returns, and also during unwinding when check throws.
                const Unprivileged asUser;
                passed = check();
            }
            // A plain false return maps to "<false>", which matches no expected message, so a
            // check that returns false instead of throwing fails the comparison.
            return passed ? QString() : QStringLiteral("<false>");
        } catch (const util::BadArgument& refusal) {
            return refusal.message();
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const auto enter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                           QFile::ExeOther;
        // Others (and so "nobody") may enter the scratch tree and write to its top.
        QVERIFY(QFile::setPermissions(m_dir.path(), enter | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
        // Created while the owner still holds write on the top directory; "ro" loses its own write
        // bits only afterwards.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("ro")));
        m_readOnly = m_dir.filePath(QStringLiteral("ro"));
        QVERIFY(QFile::setPermissions(m_readOnly, enter));
        QFile plain(m_dir.filePath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // World-writable so the "valid, file need not be new" row passes for the unprivileged
        // user; the last row also uses it as a path component that is not a directory.
        QVERIFY(plain.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                     QFile::ReadOther | QFile::WriteOther));
    }
    void cleanupTestCase()
    {
        QFile::setPermissions(m_readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void fullPath_data()
    {
        QTest::addColumn<QString>("fullPath");
        QTest::addColumn<QString>("message");
        const QString dir = m_dir.path();
        // Without an explicit directory, whether a bare name, "./" or empty text, the result is
        // "No save directory entered".
        QTest::newRow("bare file name") << "data.csv"
                                        << "No save directory entered";
        QTest::newRow("working directory") << "./data.csv"
                                           << "No save directory entered";
        QTest::newRow("empty") << ""
                               << "No save directory entered";
        QTest::newRow("missing directory") << dir + "/missing/data.csv"
                                           << "Save directory does not exist";
        QTest::newRow("missing directory before a bad name") << dir + "/missing/da:ta.csv"
                                                             << "Save directory does not exist";
        QTest::newRow("no file name") << dir + "/"
                                      << "No file name entered";
        QTest::newRow("backslash") << dir + "/da\\ta.csv" << forbidden;
        QTest::newRow("colon") << dir + "/da:ta.csv" << forbidden;
        QTest::newRow("asterisk") << dir + "/*.csv" << forbidden;
        QTest::newRow("question mark") << dir + "/data?.csv" << forbidden;
        QTest::newRow("double quote") << dir + "/\"data\".csv" << forbidden;
        QTest::newRow("less-than") << dir + "/a<b.csv" << forbidden;
        QTest::newRow("greater-than") << dir + "/a>b.csv" << forbidden;
        QTest::newRow("vertical bar") << dir + "/a|b.csv" << forbidden;
        QTest::newRow("bad name before read-only") << m_readOnly + "/a|b.csv" << forbidden;
        QTest::newRow("read-only directory") << m_readOnly + "/data.csv"
                                             << "Save path is not writable";
        QTest::newRow("valid") << dir + "/data.csv"
                               << "";
        QTest::newRow("valid, file need not be new") << dir + "/plain-file"
                                                     << "";
        QTest::newRow("valid with blanks and dots") << dir + "/run 1.v2.txt"
                                                    << "";
        // The later write reports this one; the check looks at the directory only.
        QTest::newRow("regular file as directory") << dir + "/plain-file/data.csv"
                                                   << "";
    }
    void fullPath()
    {
        QFETCH(QString, fullPath);
        QFETCH(QString, message);
        QCOMPARE(verdict([&] { return files::validFullPathCheck(fullPath); }), message);
    }

    void directoryAndName_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message");
        QTest::newRow("dot") << "."
                             << "data.csv"
                             << "No save directory entered";
        QTest::newRow("slash in name") << m_dir.path() << "a/b.csv" << forbidden;
        QTest::newRow("empty name") << m_dir.path() << ""
                                    << "No file name entered";
        QTest::newRow("valid") << m_dir.path() << "data.csv"
                               << "";
    }
    void directoryAndName()
    {
        QFETCH(QString, directory);
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        QCOMPARE(verdict([&] { return files::validSaveCheck(directory, fileName); }), message);
    }
};

QTEST_GUILESS_MAIN(TestFilePathChecker)
#include "test_filepathchecker.moc"
