/*
 * Launches the quillon program offscreen and puts its configuration, temporary and working folders
 * inside one fresh temporary directory, then checks the log file it writes there. runUntilShown
 * writes the settings file and starts the program. It polls the log until the window reports its
 * configuration loaded (plus an optional extra text) or the process exits, and then kills it.
 * verifyInOrder checks that given snippets appear in the log one after another. One test turns on
 * the startup update check and follows its log lines through to the fetch error; the other leaves
 * the settings empty and expects no check at all.
 */
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real program from a folder of its own, as a desktop menu would, and reads what
// it logged while starting.
class TestMenuStartup : public QObject {
    Q_OBJECT

private:
    // Runs the program until its window is up and its log also holds alsoWaitFor; the log it wrote.
    static QString runUntilShown(const QTemporaryDir& dir, const QString& settingsText,
                                 const QString& alsoWaitFor = QString())
    {
        // The settings file goes to config/Kelvra/Quillon.conf, and config becomes XDG_CONFIG_HOME
        // below. An empty settingsText still creates an empty file.
        const QString config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/Kelvra"));
        QFile settings(config + QStringLiteral("/Kelvra/Quillon.conf"));
        // A failed open or short write returns an empty log, so the caller's checks for expected
        // lines fail instead of the program starting with other settings.
        if (!settings.open(QIODevice::WriteOnly) || settings.write(settingsText.toUtf8()) != settingsText.size()) {
            return {};
        }
        settings.close();
        const QString work = dir.filePath(QStringLiteral("work"));
        QDir().mkpath(work);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nothing listens there: the check fails at once, without leaving this machine.
        environment.insert(QStringLiteral("QUILLON_UPDATE_URL"), QStringLiteral("https://127.0.0.151:9/version.txt"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(work);
        program.start(testpaths::binary("quillon"),
                      {QStringLiteral("--discovery-address"), QStringLiteral("127.0.0.151")});
        if (!program.waitForStarted()) {
            return {};
        }
        // The log is looked for in the temporary directory itself, which is also the TMPDIR given
        // to the program, so each run reads only its own log.
        const QString logPath = dir.filePath(QStringLiteral("Kelvra Quillon.log"));
        QString log;
        (void)QTest::qWaitFor(
            [&] {
                // The file is reopened on every poll so lines written since the last poll are
                // seen, and a log that does not exist yet reads as empty. With alsoWaitFor empty,
                // contains() is true, so only "Configuration loaded" is awaited. An exited program
                // also ends the wait, and 30000 ms caps it. The result is ignored because the
                // callers judge the log itself.
                QFile file(logPath);
                log = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
                return (log.contains(QLatin1String("Configuration loaded")) && log.contains(alsoWaitFor)) ||
                       program.state() != QProcess::Running;
            },
            30000);
        // Killing is enough because only the log matters; waitForFinished waits for the process to
        // end before the log is returned.
        program.kill();
        program.waitForFinished();
        return log;
    }

    // Each line is searched for from the end of the previous match. For lines A then B, the search
    // for B starts at indexOf(A) + A.size(), so a B that appears only before A counts as missing.
    // On failure QVERIFY2 returns from this helper, and its message carries the whole log.
    static void verifyInOrder(const QString& log, const QStringList& lines)
    {
        qsizetype at = 0;
        for (const QString& line : lines) {
            const qsizetype found = log.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: %1\n%2").arg(line, log)));
            at = found + line.size();
        }
    }

private slots:
    void licenseFoundBesideTheProgramAndUpdateCheckedWhileReadingSettings()
    {
        QTemporaryDir dir;
        // The working folder holds no LICENSE.txt, so the log line below can only come from the
        // file beside the binary, not from the current directory.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("work/LICENSE.txt"))));
        // update_on_startup=1 in the presenter's section turns the check on. Waiting also for
        // UpdateFetchError keeps the program running until the failed check has been logged.
        const QString log = runUntilShown(dir, QStringLiteral("[presenters.MenuBarPresenter]\nupdate_on_startup=1\n"),
                                          QStringLiteral("UpdateFetchError"));
        // The check starts while the settings are read and ends on its own time, after the
        // window is up: the window does not wait for it.
        verifyInOrder(
            log, {
                     QStringLiteral(" - presenters.MenuBarPresenter - INFO - License text read from " QUILLON_BINARY_DIR
                                    "/LICENSE.txt"),
                     QStringLiteral(" - gui.MainWindow - INFO - Loading configuration"),
                     QStringLiteral(" - gui.MainWindow - INFO - Updating icon and background colours"),
                     QStringLiteral(" - gui.MainWindow - INFO - Checking for updates"),
                     QStringLiteral(" - gui.MainWindow - INFO - Configuration loaded"),
                 });
        // This sequence is checked apart from the first because the error may arrive after
        // "Configuration loaded"; it only has to follow "Checking for updates".
        verifyInOrder(log, {
                               QStringLiteral(" - gui.MainWindow - INFO - Checking for updates"),
                               QStringLiteral(" - gui.MainWindow - ERROR - "),
                               QStringLiteral("UpdateFetchError"),
                           });
    }

    void noUpdateCheckByDefault()
    {
        QTemporaryDir dir;
        // With empty settings the wait ends at "Configuration loaded", so the absence of the check
        // line is judged at that point.
        const QString log = runUntilShown(dir, QString());
        QVERIFY2(log.contains(QLatin1String("Configuration loaded")), qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("Checking for updates")), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestMenuStartup)
#include "test_menu_startup.moc"
