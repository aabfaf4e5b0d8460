// A failure caught in a slot goes to the unhandled-error handler where it was caught: its
// trace printed once, its dialog over the main window.
#include "gui/QuillonApplication.h"
#include "gui/UnhandledErrorHandler.h"
#include "util/Failures.h"
#include "util/LogFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the handler asked the dialog to show, and over which window.
struct ShownDialog {
    // Incremented once per callback call; the test waits until it reaches exactly 1, so a second
    // report of the same failure would show up as 2.
    int count = 0;
    // The lines last handed to the callback; the test expects the final line to carry the
    // exception's type and message.
    QStringList trace;
    QWidget* parent = nullptr;
};

// Written only by the callback that main gives the handler; the test resets it before emitting, so
// it sees its own report alone.
ShownDialog shown;
// Set in main before any test runs, inside a temporary directory that lives until qExec returns.
QString logPath;

// Standard error goes to a file for the life of this object.
class CapturedStderr {
public:
    // Flushes stderr first so earlier buffered output still reaches the real target, keeps a
    // duplicate of descriptor 2 for restoring, truncates the file, then points descriptor 2 at it
    // opened for appending.
    explicit CapturedStderr(const QString& path) : m_path(path)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.close();
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~CapturedStderr() { restore(); }
    // Restores the real stderr before reading, so everything printed so far has been flushed into
    // the file and nothing later is added.
    QString text()
    {
        restore();
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    // Runs at most once: m_saved becomes -1 after the first call, so text() followed by the
    // destructor does not close or reinstall a descriptor twice.
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    QString m_path;
    int m_saved = -1;
};

// Throws and catches inside its own slot, then passes the caught exception to the application, as
// a slot in the program would.
class FailingSlot : public QObject {
    Q_OBJECT

public:
    explicit FailingSlot(const QuillonApplication& app) : m_app(app) {}

signals:
    void pressed();

public slots:
    void connectToUnit()
    {
        try {
            throw util::BadArgument(QStringLiteral("The unit at COM3 reports the hardware version 'x'."));
        } catch (...) {
            // Inside the catch block, std::current_exception holds the thrown BadArgument, so the
            // application gets the exception itself rather than a description.
            m_app.reportUnhandled(std::current_exception());
        }
    }

private:
    const QuillonApplication& m_app;
};

}  // namespace

class TestUnhandledError : public QObject {
    Q_OBJECT

private slots:
    void aFailureCaughtInASlotIsShownOverTheMainWindowAndPrintedOnce()
    {
        auto* app = qobject_cast<QuillonApplication*>(QCoreApplication::instance());
        QWidget mainWindow;
        mainWindow.show();
        app->setDialogParent(&mainWindow);
        FailingSlot failing(*app);
        // Queued, so the emit below returns at once and the slot runs only when QTRY_COMPARE spins
        // the event loop.
        connect(&failing, &FailingSlot::pressed, &failing, &FailingSlot::connectToUnit, Qt::QueuedConnection);

        QTemporaryDir dir;
        CapturedStderr captured(dir.filePath(QStringLiteral("stderr.txt")));
        // Over the test framework's own handler, as the program has it: records go to the
        // file and errors to standard error as well.
        QVERIFY(util::LogFile::install(logPath));
        shown = {};
        emit failing.pressed();
        QTRY_COMPARE(shown.count, 1);
        // Uninstalled before the captured text is read, so the counts below cover exactly this one
        // report.
        util::LogFile::uninstall();
        const QString printed = captured.text();
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log file holds one trace even though the same failure is also printed to standard
        // error.
        QCOMPARE(QString::fromLocal8Bit(log.readAll()).count(QStringLiteral("Traceback")), 1);

        QCOMPARE(shown.parent, &mainWindow);
        QCOMPARE(shown.trace.last(), QStringLiteral("BadArgument: The unit at COM3 reports the hardware version 'x'."));
        QCOMPARE(printed.count(QStringLiteral("Traceback")), 1);
        QCOMPARE(printed.count(QStringLiteral("BadArgument: The unit at COM3")), 1);
        // Cleared so no later code uses mainWindow, which is destroyed at the end of this
        // function.
        app->setDialogParent(nullptr);
    }

    void theDialogOpensOverItsParent()
    {
        QWidget mainWindow;
        mainWindow.show();
        QWidget* dialogParent = nullptr;
        // showErrorDialog blocks in a modal loop; this zero-delay timer fires inside that loop,
        // records the modal widget's parent and closes it, which lets the call return.
        QTimer::singleShot(0, [&dialogParent] {
            QWidget* dialog = QApplication::activeModalWidget();
            QTRY_VERIFY(dialog != nullptr);
            dialogParent = dialog->parentWidget();
            dialog->close();
        });
        UnhandledErrorHandler::showErrorDialog(QStringLiteral("Kelvra Quillon"), {QStringLiteral("x")}, QString(),
                                               &mainWindow);
        QCOMPARE(dialogParent, &mainWindow);
    }
};

int main(int argc, char* argv[])
{
    QTemporaryDir logDir;
    logPath = logDir.filePath(QStringLiteral("Kelvra Quillon.log"));
    // Built before the application and handed to it; its callback records what would be shown
    // instead of opening a dialog, so the test needs no one to answer it.
    const UnhandledErrorHandler handler(logPath,
                                        [](const QString&, const QStringList& trace, const QString&, QWidget* parent) {
                                            ++shown.count;
                                            shown.trace = trace;
                                            shown.parent = parent;
                                        });
    QuillonApplication app(argc, argv, handler);
    TestUnhandledError test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_unhandled_error.moc"
