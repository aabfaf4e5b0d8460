// Both logs live under predictable names in a directory everyone can write to: whatever
// someone planted there must neither hang the program nor receive its records.
#include "cli/CliLog.h"
#include "util/LogFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Opener = std::function<bool(const QString&)>;
// Registering the std::function alias lets QTest carry openers as a data column, so each test
// below runs once for each log.
Q_DECLARE_METATYPE(Opener)

class TestLogFiles : public QObject {
    Q_OBJECT

private:
    // One temporary directory serves every test and data row; each test removes what it made at
    // the end so the next row can create the same name again.
    QTemporaryDir m_dir;

    // Installs the program log at the path and uninstalls it at once, reporting only whether the
    // install succeeded, so the next row starts with no log installed.
    static Opener gui()
    {
        return [](const QString& path) {
            const bool opened = util::LogFile::install(path);
            util::LogFile::uninstall();
            return opened;
        };
    }
    // Same pattern for the command-line log: the result of install is kept and the log is
    // uninstalled before returning.
    static Opener cli()
    {
        return [](const QString& path) {
            const bool opened = cli::CliLog::install(path);
            cli::CliLog::uninstall();
            return opened;
        };
    }

    // Shared by every _data slot: two rows, one per log, so each check applies to both.
    static void addOpeners()
    {
        QTest::addColumn<Opener>("open");
        QTest::newRow("program log") << gui();
        QTest::newRow("command-line log") << cli();
    }

private slots:
    void aFifoIsRefusedWithoutWaiting_data() { addOpeners(); }
    void aFifoIsRefusedWithoutWaiting()
    {
        QFETCH(Opener, open);
        const QString path = m_dir.filePath(QStringLiteral("fifo.log"));
        // Opening a FIFO for writing blocks until some reader opens it, and nothing here ever
        // reads, so an opener that does not refuse it would hang.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
        // Run aside: an open that waits for a reader would never come back.
        std::promise<bool> promise;
        std::future<bool> opened = promise.get_future();
        // The thread is detached, not joined: joining a thread stuck in open would hang the test.
        // The promise is moved into the lambda, and the opener and path are captured by value, so
        // the thread owns everything it touches.
        std::thread([open, path, promise = std::move(promise)]() mutable { promise.set_value(open(path)); }).detach();
        // Five seconds is the limit for an answer; a ready future must then hold false, a refusal
        // rather than a successful open.
        QVERIFY2(opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready, "the open waits for a reader");
        QCOMPARE(opened.get(), false);
        QFile::remove(path);
    }

    void aLinkIsNotFollowed_data() { addOpeners(); }
    void aLinkIsNotFollowed()
    {
        QFETCH(Opener, open);
        const QString target = m_dir.filePath(QStringLiteral("target"));
        const QString link = m_dir.filePath(QStringLiteral("link.log"));
        // The target is never created, so the link dangles; an open that followed it would create
        // the target file.
        QVERIFY(QFile::link(target, link));
        QCOMPARE(open(link), false);
        // The target still not existing shows the link was not followed.
        QVERIFY(!QFile::exists(target));
        QFile::remove(link);
    }

    void aHardLinkIsNotWrittenThrough_data() { addOpeners(); }
    void aHardLinkIsNotWrittenThrough()
    {
        QFETCH(Opener, open);
        const QString target = m_dir.filePath(QStringLiteral("records.csv"));
        const QString link = m_dir.filePath(QStringLiteral("hard.log"));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept rows\n");
        kept.close();
        // A hard link shares the inode with records.csv, so any truncating or appending open
        // through hard.log would change the kept rows.
        QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
        QCOMPARE(open(link), false);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The original content, byte for byte, shows nothing was written through the link.
        QCOMPARE(kept.readAll(), QByteArray("kept rows\n"));
        QFile::remove(link);
        QFile::remove(target);
    }

    void aFileOfAnotherUserIsLeftAlone_data() { addOpeners(); }
    void aFileOfAnotherUserIsLeftAlone()
    {
        // Changing a file's owner to another user needs root, so the test is skipped for other
        // users.
        if (::geteuid() != 0) {
            QSKIP("giving a file to another user takes root");
        }
        QFETCH(Opener, open);
        const QString path = m_dir.filePath(QStringLiteral("theirs.log"));
        QFile theirs(path);
        QVERIFY(theirs.open(QIODevice::WriteOnly));
        theirs.write("their records\n");
        theirs.close();
        // Owner and group are both set to a uid and gid different from root's, making the file
        // someone else's.
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        QCOMPARE(open(path), false);
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("their records\n"));
        QFile::remove(path);
    }

    void anEarlierFileOfOursBecomesPrivate_data() { addOpeners(); }
    void anEarlierFileOfOursBecomesPrivate()
    {
        QFETCH(Opener, open);
        const QString path = m_dir.filePath(QStringLiteral("ours.log"));
        QFile ours(path);
        QVERIFY(ours.open(QIODevice::WriteOnly));
        ours.close();
        // 0644 lets others read the file; after a successful open the test expects it to be
        // owner-only.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QCOMPARE(open(path), true);
        struct stat status {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
        // Masking with 0777 drops the file-type bits from st_mode, leaving only the permission
        // bits to compare against 0600.
        QCOMPARE(status.st_mode & 0777, mode_t{0600});
        QFile::remove(path);
    }
};

QTEST_GUILESS_MAIN(TestLogFiles)
#include "test_log_files.moc"
