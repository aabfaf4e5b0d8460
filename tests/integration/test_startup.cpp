/*
 * Launches the real quillon binary with its temporary files, its configuration and an offscreen
 * display all pointed into one QTemporaryDir, then reads the log file it writes there.
 * runUntilShown polls that file until it shows the end of start-up, the process exits, or the
 * merged output says the log file cannot be opened, and then kills the program. One test checks
 * the order and layout of the start-up lines and the file's permissions; the other plants a
 * symlink where the log goes and checks that the program does not write through it.
 */
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Starts the real program with a temporary directory and settings store of its own and
// reads what it logged while starting.
class TestStartup : public QObject {
    Q_OBJECT

private:
    // Created once with the test object and shared by both tests, so the first run's log is still
    // there when the second test starts, which is why that test removes it.
    QTemporaryDir m_dir;

    QString logPath() const { return m_dir.filePath(QStringLiteral("Kelvra Quillon.log")); }

    // Runs the program until its window is up, or until it says it cannot log.
    QString runUntilShown()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(QStringLiteral(QUILLON_BINARY_DIR));
        program.start(testpaths::binary("quillon"),
                      {QStringLiteral("--discovery-address"), QStringLiteral("127.0.0.61")});
        if (!program.waitForStarted()) {
            return {};
        }
        QString log;
        (void)QTest::qWaitFor(
            [&] {
                QFile file(logPath());
                log = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
                // peek reads the merged stdout and stderr without consuming it; qWaitFor's result
                // is ignored, so a 20 s timeout shows up as a failed check in the caller.
                return log.contains(QLatin1String("Configuration loaded")) || program.state() != QProcess::Running ||
                       program.peek(4096).contains("Cannot open the log file");
            },
            20000);
        program.kill();
        program.waitForFinished();
        return log;
    }

private slots:
    void logsTheStartUpInOrder()
    {
        const QString log = runUntilShown();
        const QStringList expected{
            " - gui - INFO - Show splash screen",
            " - gui - INFO - Importing packages",
            " - gui - INFO - Starting main window",
            " - gui.MainWindow - INFO - Initialising UI",
            " - gui.MainWindow - INFO - Loading configuration",
            " - gui.MainWindow - INFO - Setting UI stylesheet to ",
            " - gui.MainWindow - INFO - Updating icon and background colours",
            " - gui.MainWindow - INFO - Configuration loaded",
        };
        qsizetype at = 0;
        for (const QString& line : expected) {
            const qsizetype found = log.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: %1\n%2").arg(line, log)));
            // The search resumes after the last match, so each expected line must come later than
            // the one before; the stylesheet line matches whatever name follows 'to '.
            at = found + line.size();
        }
        // Without a multiline option, ^ anchors at the very start, so only the log's first line is
        // checked for the timestamp with comma milliseconds, then logger name and level.
        const QRegularExpression layout(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - [\w.]+ - (INFO|WARNING|ERROR) - )"));
        QVERIFY(layout.match(log).hasMatch());
        // Group and others may not read the log, and others may not write it.
        QCOMPARE(QFileInfo(logPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
    }

    void logFileIsCreatedAnewAndNeverThroughALink()
    {
        const QString target = m_dir.filePath(QStringLiteral("elsewhere.txt"));
        QFile::remove(logPath());
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me\n");
        }
        QVERIFY(QFile::link(target, logPath()));
        runUntilShown();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The target's bytes are unchanged, so the program neither wrote through the link nor
        // truncated it.
        QCOMPARE(file.readAll(), QByteArray("keep me\n"));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
