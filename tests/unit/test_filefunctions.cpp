/*
 * Exercises files::saveToFile and files::appendToFile, which write a files::Table as lines of
 * items. Items are separated by commas for .csv names and by tabs for .txt names, and items that
 * would shift columns are quoted. Most cases write into one temporary directory shared by the
 * whole test object; cases that need a clean directory, a size limit or changed permissions make
 * their own QTemporaryDir. Failures are read back through failureOf as "kind: message" text. Most
 * failure cases then reread the file on disk to show that a refused or failed call neither lost
 * nor half-wrote data.
 */
#include "KelvraFileFunctions/FileFunctions.h"
#include "support/TestFiles.h"
#include "support/Unprivileged.h"
#include "util/Failures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testfiles::FileSizeLimit;

namespace {

const double inf = std::numeric_limits<double>::infinity();

QByteArray contents(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file yields this marker rather than empty bytes, so a file that was
    // never written cannot match the empty expectation of the "empty table" row.
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray("<unreadable>");
    }
    return file.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // WriteOnly truncates an existing file, and the result is true only when the open succeeded
    // and every byte was written, so a short write makes the calling QVERIFY fail.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The kind and message of what `action` threw, "" when it threw nothing.
QString failureOf(const std::function<void()>& action)
{
    // Only util::Failure is caught; any other exception leaves the test slot as an unexpected
    // exception. For example, refusing "data.dat" gives "InvalidFileTypeError: Invalid file type:
    // .dat.".
    try {
        action();
    } catch (const util::Failure& failure) {
        return failure.kind() + QStringLiteral(": ") + failure.message();
    }
    return {};
}

// Builds a header row followed by rows of (i as long long, 0.001 * i), so the first data lines are
// written as "0,0.0" and "1,0.001", as checked after the retried save.
files::Table bigTable(int rows)
{
    files::Table table{{QStringLiteral("Sample"), QStringLiteral("Voltage (V)")}};
    for (int i = 0; i < rows; ++i) {
        table.append({static_cast<long long>(i), 0.001 * i});
    }
    return table;
}

}  // namespace

// Registering the type lets whole tables be passed as a QTest data column.
Q_DECLARE_METATYPE(files::Table)

class TestFileFunctions : public QObject {
    Q_OBJECT

private:
    // The directory lives as long as the test object, so files from earlier rows and slots remain;
    // cases that need a fresh name remove it first.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Every call to path() depends on this directory having been created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void writesItemsSeparatorsAndLineEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<files::Table>("rows");
        QTest::addColumn<QByteArray>("expected");
        const files::Table header{{QStringLiteral("Timestamp"), QStringLiteral("SMU 1 Voltage (V)")},
                                  {QStringLiteral("24-05-17 14:03:22"), 1.0}};
        // Items are joined by a tab for .txt and by a comma for .csv, every row ends in "\n", and
        // the whole double 1.0 is written as "1.0".
        QTest::newRow("tab-separated") << "logger.txt" << header
                                       << QByteArray("Timestamp\tSMU 1 Voltage (V)\n24-05-17 14:03:22\t1.0\n");
        QTest::newRow("comma-separated") << "logger.csv" << header
                                         << QByteArray("Timestamp,SMU 1 Voltage (V)\n24-05-17 14:03:22,1.0\n");
        QTest::newRow("header only") << "header.csv" << files::Table{{QStringLiteral("A"), QStringLiteral("B")}}
                                     << QByteArray("A,B\n");
        // As the expected bytes show, whole doubles keep a ".0", very small or large magnitudes
        // switch to exponent form (0.00001 gives "1e-05", 1e16 gives "1e+16"), NaN and the
        // infinities print as nan, inf and -inf, and long long items print with no decimal point.
        QTest::newRow("number texts")
            << "numbers.csv"
            << files::Table{{0.00001, 0.0001, 12.0, 0.0, -0.5, 0.9998, 2.5e-05, -1.234e-07, 1e16},
                            {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 42LL, -7LL, 0LL}}
            << QByteArray("1e-05,0.0001,12.0,0.0,-0.5,0.9998,2.5e-05,-1.234e-07,1e+16\nnan,inf,-inf,42,-7,0\n");
        // An empty table produces zero bytes, not even a line end.
        QTest::newRow("empty table") << "empty.txt" << files::Table{} << QByteArray();
        // The micro sign is written as its two UTF-8 bytes CE BC.
        QTest::newRow("non-ASCII label") << "iv.csv" << files::Table{{QStringLiteral("Probe 20 μA")}}
                                         << QByteArray("Probe 20 \xce\xbc"
                                                       "A\n");
    }
    void writesItemsSeparatorsAndLineEnds()
    {
        QFETCH(QString, name);
        QFETCH(files::Table, rows);
        QFETCH(QByteArray, expected);
        files::saveToFile(rows, path(name));
        QCOMPARE(contents(path(name)), expected);
        // Appending the same rows to a missing file writes the same bytes: no header of its own.
        const QString appended = path(QStringLiteral("appended-") + name);
        // Removing first makes appendToFile create the file; identical bytes then show that a
        // header row is appended like any other row.
        QFile::remove(appended);
        files::appendToFile(rows, appended);
        QCOMPARE(contents(appended), expected);
    }

    void quotesItemsThatWouldShiftColumns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("written");
        // Quoting is triggered only by the separator in use (a comma in .csv, a tab in .txt).
        // Double quotes, line feeds and carriage returns quote an item in either format, and inner
        // quotes are doubled, so say "hi" becomes "say ""hi""".
        QTest::newRow("comma in csv") << "q.csv"
                                      << "a,b" << QByteArray("\"a,b\"");
        QTest::newRow("comma in txt stays") << "q.txt"
                                            << "a,b" << QByteArray("a,b");
        QTest::newRow("tab in txt") << "q.txt"
                                    << "a\tb" << QByteArray("\"a\tb\"");
        QTest::newRow("tab in csv stays") << "q.csv"
                                          << "a\tb" << QByteArray("a\tb");
        QTest::newRow("double quote") << "q.csv"
                                      << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("double quote in txt") << "q.txt"
                                             << "5\" disk" << QByteArray("\"5\"\" disk\"");
        QTest::newRow("line feed") << "q.csv"
                                   << "two\nlines" << QByteArray("\"two\nlines\"");
        QTest::newRow("carriage return") << "q.txt"
                                         << "two\rlines" << QByteArray("\"two\rlines\"");
        QTest::newRow("plain") << "q.csv"
                               << "SMU 1 Current (A)" << QByteArray("SMU 1 Current (A)");
        // Surrounding blanks are neither trimmed nor quoted, and an empty item writes nothing
        // between its two separators.
        QTest::newRow("blanks kept") << "q.csv"
                                     << "  x  " << QByteArray("  x  ");
        QTest::newRow("empty") << "q.csv"
                               << "" << QByteArray("");
    }
    void quotesItemsThatWouldShiftColumns()
    {
        QFETCH(QString, name);
        QFETCH(QString, item);
        QFETCH(QByteArray, written);
        // The separator is chosen from the name's extension, the same rule the writer applies.
        const QByteArray separator = name.endsWith(QLatin1String(".csv")) ? "," : "\t";
        files::saveToFile({{QStringLiteral("first"), item, 1LL}}, path(name));
        // Example: q.csv with the item a,b must read first,"a,b",1 followed by a line feed.
        QCOMPARE(contents(path(name)), "first" + separator + written + separator + "1\n");
    }

    void refusesOtherExtensionsWithoutWriting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("dat") << "data.dat"
                             << ".dat";
        QTest::newRow("upper case") << "data.CSV"
                                    << ".CSV";
        QTest::newRow("mixed case") << "data.Txt"
                                    << ".Txt";
        QTest::newRow("none") << "data"
                              << "";
        // Only the text from the last dot counts, and the comparison is case-sensitive:
        // data.csv.bak yields ".bak", data.csv. yields ".", and a name with no dot gives an empty
        // suffix, so the message reads "Invalid file type: .".
        QTest::newRow("last dot counts") << "data.csv.bak"
                                         << ".bak";
        QTest::newRow("trailing dot") << "data.csv."
                                      << ".";
    }
    void refusesOtherExtensionsWithoutWriting()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        const QString expected = QStringLiteral("InvalidFileTypeError: Invalid file type: %1.").arg(suffix);
        const files::Table rows{{QStringLiteral("a"), 1.0}};
        // The file is removed first so that the existence check below proves neither refused call
        // created it.
        QFile::remove(path(name));
        QCOMPARE(failureOf([&] { files::saveToFile(rows, path(name)); }), expected);
        QCOMPARE(failureOf([&] { files::appendToFile(rows, path(name)); }), expected);
        QVERIFY(!QFile::exists(path(name)));
        // An existing file of that name is left alone too.
        QVERIFY(writeBytes(path(name), "keep"));
        // The refusal must also come before any write, so the existing bytes "keep" survive.
        QCOMPARE(failureOf([&] { files::saveToFile(rows, path(name)); }), expected);
        QCOMPARE(contents(path(name)), QByteArray("keep"));
        // Catching util::BadArgument means InvalidFileTypeError must be of that kind; if nothing
        // is thrown, control falls through to QFAIL.
        try {
            files::saveToFile(rows, path(name));
        } catch (const util::BadArgument&) {
            // The callers tell it from file-system failures by kind.
            return;
        }
        QFAIL("not a bad argument");
    }

    void saveReplacesAndAppendAdds()
    {
        const QString file = path(QStringLiteral("stream.csv"));
        // The old content is longer than the new header, so any leftover tail would show that save
        // overwrote in place instead of replacing the file.
        QVERIFY(writeBytes(file, "an older and much longer content\nof two lines\n"));
        files::saveToFile({{QStringLiteral("Time"), QStringLiteral("V")}}, file);
        QCOMPARE(contents(file), QByteArray("Time,V\n"));
        // Each append has reached the file when it returns, as a reader elsewhere sees it.
        files::appendToFile({{QStringLiteral("t1"), 0.5}}, file);
        // contents opens the file anew, so each append must already be on disk when it returns.
        QCOMPARE(contents(file), QByteArray("Time,V\nt1,0.5\n"));
        files::appendToFile({{QStringLiteral("t2"), -0.25}, {QStringLiteral("t3"), 1e-05}}, file);
        QCOMPARE(contents(file), QByteArray("Time,V\nt1,0.5\nt2,-0.25\nt3,1e-05\n"));
    }

    void saveKeepsPermissionsOfTheFileItReplaces()
    {
        const QString file = path(QStringLiteral("perms.txt"));
        QVERIFY(writeBytes(file, "old"));
        // The permissions are owner read-write and group read, which differ from what a newly
        // created file would get, so keeping them is observable.
        const auto perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(file, perms));
        files::saveToFile({{1LL}}, file);
        QCOMPARE(contents(file), QByteArray("1\n"));
        // ReadUser and WriteUser describe the running user's access rather than the stored mode,
        // so they are masked out of both sides before comparing.
        QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
                 perms & ~(QFile::ReadUser | QFile::WriteUser));
    }

    void fileSystemFailures_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("missing directory") << "missing";
        QTest::newRow("directory in place of the file") << "directory";
        QTest::newRow("read-only directory") << "read-only";
    }
    void fileSystemFailures()
    {
        QFETCH(QString, where);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QString target;
        if (where == QLatin1String("missing")) {
            // The parent directories do not exist, and neither call may create them.
            target = scratch.filePath(QStringLiteral("no/such/dir/data.csv"));
        } else if (where == QLatin1String("directory")) {
            target = scratch.filePath(QStringLiteral("data.csv"));
            // A directory occupies the target name, so the file cannot be written there.
            QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("data.csv")));
        } else {
            const QString readOnly = scratch.filePath(QStringLiteral("ro"));
            QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("ro")));
            target = readOnly + QStringLiteral("/data.csv");
            QVERIFY(writeBytes(target, "old,data\n"));
            // The file itself may be written; only the directory is closed to us.
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                      QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
            // This mask grants read and search for everyone but write to no one.
            const auto readAndEnter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::ExeOther;
            // The scratch directory keeps owner write so that it can still be removed when it goes
            // out of scope.
            QVERIFY(QFile::setPermissions(scratch.path(), readAndEnter | QFile::WriteOwner));
            // Without write permission on ro, no new entry can be created there, including the
            // temporary file that a replacing save needs.
            QVERIFY(QFile::setPermissions(readOnly, readAndEnter));
        }
        const files::Table rows{{QStringLiteral("new"), 2.0}};
        QString saveFailure;
        QString appendFailure;
        {
            // The optional creates the Unprivileged guard only for the read-only case and only
            // inside these braces, so the assertions and the permission reset below run after it
            // ends.
            std::optional<Unprivileged> asUser;
            if (where == QLatin1String("read-only")) {
                asUser.emplace();
            }
            saveFailure = failureOf([&] { files::saveToFile(rows, target); });
            if (where == QLatin1String("read-only")) {
                // A new file cannot be made there, but the writable file takes its rows.
                appendFailure = failureOf([&] { files::appendToFile(rows, target + QStringLiteral(".csv")); });
                // An empty result means the append to the existing, writable file succeeded.
                QCOMPARE(failureOf([&] { files::appendToFile(rows, target); }), QString());
            } else {
                appendFailure = failureOf([&] { files::appendToFile(rows, target); });
            }
        }
        QVERIFY2(appendFailure.startsWith(QLatin1String("FileSystemError: ")), qPrintable(appendFailure));
        QVERIFY2(saveFailure.startsWith(QLatin1String("FileSystemError: ")), qPrintable(saveFailure));
        // The file must hold its old line plus the appended row "new,2.0", so the failed save lost
        // nothing.
        if (where == QLatin1String("read-only")) {
            // Nothing lost: the file we could not replace is as it was, plus the appended row.
            QCOMPARE(contents(target), QByteArray("old,data\nnew,2.0\n"));
            // Restoring owner access to ro lets the scratch QTemporaryDir delete the directory and
            // its file.
            QFile::setPermissions(QFileInfo(target).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    // Small saves fail only when the file is finished (a buffer's flush, the sync, the
    // close); large ones while writing. Either way the old file stays and the reason is told.
    void failedSaveKeepsTheOldFile_data()
    {
        // room is the byte limit applied while saving, and rows is the table size handed to
        // bigTable.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("room");
        QTest::newRow("large save, little room") << 5000 << 4096;
        // With no room at all, even a three-row save must fail and report the reason.
        QTest::newRow("small save, no room") << 3 << 0;
        // With 1024 bytes of room, the limit falls partway through the rows of a 100-row table.
        QTest::newRow("small save cut mid-number") << 100 << 1024;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(int, rows);
        QFETCH(int, room);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString file = scratch.filePath(QStringLiteral("plot.csv"));
        const QByteArray old("Sample,Voltage (V)\n0,1.0\n");
        QVERIFY(writeBytes(file, old));
        QString failure;
        {
            // The limit holds only inside these braces, so the retried save below runs without it.
            const FileSizeLimit fullDisk(static_cast<rlim_t>(room));
            failure = failureOf([&] { files::saveToFile(bigTable(rows), file); });
        }
        // The failure text must name the file and the reason exactly.
        QCOMPARE(failure, QStringLiteral("FileSystemError: Could not write %1: File too large").arg(file));
        QCOMPARE(contents(file), old);
        // No half-written temporary file is left beside it either.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plot.csv")});
        // Once there is room again the same save succeeds.
        files::saveToFile(bigTable(rows), file);
        // Only the start is checked because the table is long; any rows after the first two are
        // not compared.
        QVERIFY(contents(file).startsWith("Sample,Voltage (V)\n0,0.0\n1,0.001\n"));
    }

    void saveThroughALinkReplacesTheFileItLeadsTo()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString file = scratch.filePath(QStringLiteral("real.csv"));
        const QString link = scratch.filePath(QStringLiteral("link.csv"));
        QVERIFY(writeBytes(file, "old\n"));
        // This makes link.csv a symbolic link to real.csv.
        QVERIFY(QFile::link(file, link));
        files::saveToFile({{1LL}}, link);
        // The link must still be a link after the save, with the new bytes landing in the file it
        // points to.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(file), QByteArray("1\n"));
    }

    void failedAppendDropsThePartRow()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString file = scratch.filePath(QStringLiteral("log.txt"));
        const QByteArray old("Time\tV\nt1\t0.5\n");
        QVERIFY(writeBytes(file, old));
        // The row is far longer than the 1024-byte limit, while the old file is only 14 bytes, so
        // the limit is hit in the middle of the row.
        const QString longText(8192, QLatin1Char('x'));
        QString failure;
        {
            const FileSizeLimit fullDisk(1024);
            failure = failureOf([&] { files::appendToFile({{QStringLiteral("t2"), longText}}, file); });
        }
        QVERIFY2(failure.startsWith(QLatin1String("FileSystemError: ")), qPrintable(failure));
        // The file must equal its old bytes exactly, with no trace of the cut row.
        QCOMPARE(contents(file), old);
    }

    void appendToAFullDevice()
    {
        // A name with the right extension that leads to a device which is always full.
        if (!QFileInfo::exists(QStringLiteral("/dev/full"))) {
            // The case is skipped on systems without this device.
            QSKIP("no /dev/full");
        }
        const QString link = path(QStringLiteral("full.csv"));
        // The .csv name passes the extension check, so any failure must come from writing to the
        // device.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), link));
        const QString failure = failureOf([&] { files::appendToFile({{QStringLiteral("row"), 1.0}}, link); });
        QVERIFY2(failure.startsWith(QLatin1String("FileSystemError: ")), qPrintable(failure));
        // The link is removed because the shared directory outlives this slot.
        QFile::remove(link);
    }

    void appendToAPipeIsRefusedWithoutWaiting()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString pipe = scratch.filePath(QStringLiteral("pipe.csv"));
        // mkfifo returns 0 on success; mode 0600 gives the owner read and write.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // No reader ever comes: an open that waits for one would hang the test here.
        const QString failure = failureOf([&] { files::appendToFile({{QStringLiteral("row"), 1.0}}, pipe); });
        // The exact message shows the pipe was refused as a non-regular file rather than opened.
        QCOMPARE(failure, QStringLiteral("FileSystemError: Could not write %1: not a regular file").arg(pipe));
    }

    void saveLeavesAPipeInPlace()
    {
        // Saving replaces the file by renaming; a pipe of that name must not be swapped for a
        // plain file.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString pipe = scratch.filePath(QStringLiteral("pipe.csv"));
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // The .txt link passes the extension check, so saving through a link to a pipe is
        // exercised as well as saving to the pipe itself.
        const QString link = scratch.filePath(QStringLiteral("link.txt"));
        QVERIFY(QFile::link(pipe, link));
        for (const QString& target : {pipe, link}) {
            const QString failure = failureOf([&] { files::saveToFile({{1LL}}, target); });
            QVERIFY2(failure.startsWith(QLatin1String("FileSystemError: ")), qPrintable(failure));
        }
        // stat on the pipe's own path after both attempts confirms that a FIFO still stands under
        // that name.
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    void unencodableTextWritesNothing_data()
    {
        QTest::addColumn<QString>("item");
        // A lone surrogate has no UTF-8 encoding, whether it sits inside, at the end or alone, as
        // the next two rows show.
        QTest::newRow("lone surrogate inside") << QString(QChar(0xD800)) + QStringLiteral("x");
        QTest::newRow("lone surrogate at the end") << QStringLiteral("x") + QChar(0xD83D);
        QTest::newRow("lone low surrogate") << QString(QChar(0xDC00));
    }
    void unencodableTextWritesNothing()
    {
        QFETCH(QString, item);
        const QString file = path(QStringLiteral("label.csv"));
        QVERIFY(writeBytes(file, "kept\n"));
        const files::Table rows{{QStringLiteral("ok"), item}};
        // Both calls must fail with EncodingError, and the file must still read "kept", so neither
        // call wrote anything before finding the bad item.
        QVERIFY(failureOf([&] { files::saveToFile(rows, file); }).startsWith(QLatin1String("EncodingError: ")));
        QVERIFY(failureOf([&] { files::appendToFile(rows, file); }).startsWith(QLatin1String("EncodingError: ")));
        QCOMPARE(contents(file), QByteArray("kept\n"));
    }
};

QTEST_GUILESS_MAIN(TestFileFunctions)
#include "test_filefunctions.moc"
