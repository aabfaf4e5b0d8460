/*
 * Runs logger_stream_child from the test's own directory and points it at a temporary directory
 * and the name "night". The child logs rows into night.csv and prints one report line per row it
 * has logged. Once the requested number of reports has arrived, the child is killed with SIGKILL.
 * The CSV is then checked: it must end on a whole line, hold at least as many rows as the last
 * report named and at most one more, and each row must have the expected shape.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// A logger streaming rows is killed outright; every row it said it had logged is in the
// file, whole, and no row is cut short.
class TestLoggerDurability : public QObject {
    Q_OBJECT

private slots:
    void killedLoggerLosesNoReportedRow_data()
    {
        QTest::addColumn<int>("reportsBeforeKill");
        QTest::newRow("early") << 3;
        // Killing after a few rows and after thousands covers both a small file and one that has
        // grown large.
        QTest::newRow("after thousands of rows") << 5000;
    }
    void killedLoggerLosesNoReportedRow()
    {
        QFETCH(int, reportsBeforeKill);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess child;
        child.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/logger_stream_child"));
        child.setArguments({dir.path(), QStringLiteral("night")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));

        QByteArray reported;
        // Reads until at least reportsBeforeKill newlines have arrived. If the child has exited
        // with nothing left to read, the test fails instead of waiting.
        while (reported.count('\n') < reportsBeforeKill) {
            QVERIFY2(child.state() == QProcess::Running || child.bytesAvailable() > 0, "the logger stopped early");
            if (child.bytesAvailable() == 0) {
                QVERIFY(child.waitForReadyRead(30000));
            }
            reported += child.readAllStandardOutput();
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Reports that arrived before the kill are also counted.
        reported += child.readAllStandardOutput();

        // The last whole report is the last row the logger vouched for.
        const QList<QByteArray> reports = reported.left(reported.lastIndexOf('\n')).split('\n');
        // The row count is read from the eighth character of the report onward.
        const long long lastReported = reports.last().mid(7).toLongLong();
        QVERIFY(lastReported >= reportsBeforeKill);

        QFile file(dir.filePath(QStringLiteral("night.csv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // A kill in the middle of a write would leave the file without a final newline.
        QVERIFY2(text.endsWith('\n'), "the file ends in the middle of a row");
        QList<QByteArray> lines = text.split('\n');
        // The split leaves an empty element after the final newline, which is removed here.
        lines.removeLast();
        QVERIFY(lines.first().startsWith("Timestamp,SMU 1 Voltage (V)"));
        lines.removeFirst();
        QVERIFY2(lines.size() >= lastReported,
                 qPrintable(QStringLiteral("%1 rows in the file, %2 reported").arg(lines.size()).arg(lastReported)));
        // At most the one row written after the last report and before the kill is extra.
        QVERIFY(lines.size() <= lastReported + 1);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QList<QByteArray> cells = lines[i].split(',');
            QCOMPARE(cells.size(), 7);
            // Column 1 counts up from 1 in file order, so a lost or repeated row changes the
            // numbering. The last of the seven cells is always "3.5".
            QCOMPARE(cells[1].toDouble(), static_cast<double>(i + 1));
            QCOMPARE(cells[6], QByteArray("3.5"));
        }
    }
};

QTEST_GUILESS_MAIN(TestLoggerDurability)
#include "test_logger_durability.moc"
