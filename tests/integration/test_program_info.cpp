/*
 * Runs quillon with its help and version options and checks the answer on standard output. It must
 * exit with code 0, leave standard error empty and create no file in its TMPDIR, even with every
 * display variable removed. A second test checks that the help text names each option, the
 * discovery environment variable and the group command.
 */
#include "support/TestPaths.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// quillon --help and --version answer like the command-line programs, in a plain terminal:
// no display, no platform plugin, no log file.
class TestProgramInfo : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expectedStart");
        QTest::newRow("--version") << QStringList{"--version"} << "quillon 2.0.2\n";
        QTest::newRow("--help") << QStringList{"--help"} << "Usage: quillon [OPTIONS]\n";
        QTest::newRow("-h") << QStringList{"-h"} << "Usage: quillon [OPTIONS]\n";
        // The option need not come first: the address option and its value before it do not stop
        // the version answer.
        QTest::newRow("after another option")
            << QStringList{"--discovery-address", "127.0.0.1", "--version"} << "quillon 2.0.2\n";
    }
    void answersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expectedStart);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With these three variables removed, the answer cannot rely on any display or chosen
        // platform.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("TMPDIR"), scratch.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(testpaths::binary("quillon"), arguments);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        QVERIFY2(output.startsWith(expectedStart), qPrintable(output));
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()), QString());
        // It answered before starting: no log was opened.
        QCOMPARE(QDir(scratch.path()).entryList(QDir::Files), QStringList());
    }

    // Runs with the caller's environment because only the text matters here; each part doubles as
    // its own failure message.
    void helpNamesEveryOption()
    {
        QProcess program;
        program.start(testpaths::binary("quillon"), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(10000));
        const QString help = QString::fromUtf8(program.readAllStandardOutput());
        for (const char* part : {"--discovery-address", "--help", "--version", "QUILLON_DISCOVERY_ADDRESS",
                                 "sudo usermod -aG dialout $USER"}) {
            QVERIFY2(help.contains(QLatin1String(part)), part);
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramInfo)
#include "test_program_info.moc"
