/*
 * Checks, as root, what happens when a user outside a serial port's group tries to open it.
 * GuardedPort creates a pseudo-terminal and hands its device to a chosen group with a chosen mode.
 * Each test then tries the port while an Unprivileged object is in scope, or, for the command-line
 * tool, from a child process that switches to nobodyId. The permission error must name the device,
 * carry the system's "Permission denied" and give a hint. The hint suggests joining the group only
 * when that group may read and write and is not root's. Further tests check that other failures
 * carry no hint, that a port in a group nobodyId belongs to opens, that the CLI prints the hint,
 * and that the USB search still lists a port it may not open.
 */
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "support/TestPaths.h"
#include "support/Unprivileged.h"
#include "vantorix/PortAccessHint.h"
#include "vantorix/PortPermissionError.h"
#include "vantorix/SerialConnection.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used as user and group id for the CLI child process, and as the owning group of the port that is
// expected to open.
constexpr uid_t nobodyId = 65534;

// A pseudo-terminal standing in for a USB serial port, given to a group with a mode, as
// udev gives /dev/ttyACM0 to dialout.
class GuardedPort {
public:
    // The slave's path is recorded only if granting and unlocking both succeed, so an empty path
    // marks a failed setup and guard() then returns false. The master stays open for the object's
    // lifetime, which keeps the slave device in place.
    GuardedPort()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) {
            m_path = QString::fromLocal8Bit(::ptsname(m_master));
        }
    }
    ~GuardedPort()
    {
        if (m_master >= 0) {
            ::close(m_master);
        }
    }
    // Copies are deleted because two copies would both close the same master descriptor.
    GuardedPort(const GuardedPort&) = delete;
    GuardedPort& operator=(const GuardedPort&) = delete;

    // Sets the owner to uid 0 and the given group, then the mode, so it needs root, which
    // initTestCase requires. It returns false on an empty path or if either call fails.
    bool guard(gid_t group, mode_t mode) const
    {
        const QByteArray path = m_path.toLocal8Bit();
        return !m_path.isEmpty() && ::chown(path.constData(), 0, group) == 0 && ::chmod(path.constData(), mode) == 0;
    }
    const QString& path() const { return m_path; }

private:
    int m_master = -1;
    QString m_path;
};

// Callers dereference the result directly, relying on initTestCase having skipped the tests when
// dialout is missing.
std::optional<gid_t> groupId(const char* name)
{
    const group* entry = ::getgrnam(name);
    return entry != nullptr ? std::optional<gid_t>(entry->gr_gid) : std::nullopt;
}

}  // namespace

// A user who may not open a serial port is told which group owns it and how to join it.
class TestPortAccess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Giving a device to another group and switching identity both need root, so skipping here
        // skips every test in the class.
        if (::geteuid() != 0) {
            QSKIP("Giving a device to a group and acting as another user needs root.");
        }
        if (!groupId("dialout")) {
            QSKIP("This system has no dialout group.");
        }
        // Root's supplementary groups would follow the switch to nobody and open the ports
        // given to them; a user runs without them.
        QVERIFY(::setgroups(0, nullptr) == 0);
    }

    // Each row gives the group and mode for the port, the texts the hint must contain, and one
    // text it must not contain. Only with 0660 in dialout may the group read and write, so only
    // then is joining offered; the other rows point to an administrator.
    void hintFitsTheDevice_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("absent");
        QTest::newRow("group may read and write")
            << "dialout" << 0660
            << QStringList{"belongs to the group dialout", "sudo usermod -aG dialout $USER", "log out and log in again"}
            << "administrator";
        // Joining would not help: no command that adds the user to a group is offered.
        QTest::newRow("group may only read") << "dialout" << 0640 << QStringList{"administrator"} << "usermod";
        // Joining root's group is not offered either, even though that group may read and write.
        QTest::newRow("root's group") << "root" << 0660 << QStringList{"administrator"} << "usermod";
    }
    void hintFitsTheDevice()
    {
        QFETCH(QString, group);
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        QFETCH(QString, absent);
        GuardedPort port;
        // The port is handed over before Unprivileged is created, because chown and chmod need
        // root.
        QVERIFY(port.guard(*groupId(group.toLatin1().constData()), static_cast<mode_t>(mode)));

        // The object stays in scope for the rest of the test, so the open below happens while it
        // exists.
        const Unprivileged asNobody;
        try {
            // The constructor is expected to throw PortPermissionError; reaching the next line
            // fails the test.
            vantorix::SerialConnection connection(port.path());
            QFAIL("The port opened for a user outside its group");
        } catch (const vantorix::PortPermissionError& failure) {
            QVERIFY2(failure.message().contains(port.path()), qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(QLatin1String("Permission denied")), qPrintable(failure.message()));
            // The static hintOf must give the same text as hint() on the same error.
            QCOMPARE(vantorix::PortPermissionError::hintOf(failure), failure.hint());
            for (const QString& part : expected) {
                QVERIFY2(failure.hint().contains(part), qPrintable(failure.hint()));
            }
            QVERIFY2(!failure.hint().contains(absent), qPrintable(failure.hint()));
            // The hint names the device too, so the user can tell which port it concerns.
            QVERIFY2(failure.hint().contains(port.path()), qPrintable(failure.hint()));
        }
    }

    void otherFailuresCarryNoHint()
    {
        // A port that is not there is no question of permission.
        try {
            vantorix::SerialConnection connection(QStringLiteral("/dev/quillon-no-such-port"));
            QFAIL("A missing port opened");
        } catch (const util::SerialPortError& failure) {
            // A missing device raises a SerialPortError, and hintOf gives it an empty hint.
            QVERIFY(vantorix::PortPermissionError::hintOf(failure).isEmpty());
        }
        // portAccessHint on a path that does not exist also gives nothing.
        QVERIFY(vantorix::portAccessHint(QStringLiteral("/dev/quillon-no-such-port")).isEmpty());
    }

    void portOpensForAMemberOfTheGroup()
    {
        // The same port and mode that refused nobody: the refusal was the group's doing.
        GuardedPort port;
        // The port goes to group nobodyId with the same 0660 mode as the dialout row. Only the
        // group differs, so a successful open here shows the earlier refusals came from group
        // membership.
        QVERIFY(port.guard(nobodyId, 0660));
        const Unprivileged asNobody;
        const vantorix::SerialConnection connection(port.path());
        QVERIFY(connection.isOpen());
    }

    void cliNamesTheGroupAndTheCommand()
    {
        GuardedPort port;
        QVERIFY(port.guard(*groupId("dialout"), 0660));
        // The scratch folder serves as HOME and TMPDIR for the CLI. It is opened to all users
        // because the child runs as nobodyId, not as the root that created it.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        QVERIFY(QFile::setPermissions(scratch.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                          QFileDevice::WriteOther | QFileDevice::ExeOther));
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), scratch.path());
        environment.insert(QStringLiteral("HOME"), scratch.path());
        cli.setProcessEnvironment(environment);
        // Runs in the child between fork and exec. setgroups and setresgid come before setresuid
        // because once the uid is no longer root the process may not change its groups. Exit
        // status 120 marks a failed switch and fails the exit code check below.
        cli.setChildProcessModifier([] {
            // Supplementary groups too: root's could otherwise still open the port.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobodyId, nobodyId, nobodyId) != 0 ||
                ::setresuid(nobodyId, nobodyId, nobodyId) != 0) {
                ::_exit(120);
            }
        });
        cli.start(testpaths::cli(), {QStringLiteral("info"), port.path()});
        QVERIFY(cli.waitForFinished(20000));
        const QString errors = QString::fromUtf8(cli.readAllStandardError());
        // Any other exit code, including 120 from a failed switch, fails the test here.
        QCOMPARE(cli.exitCode(), 3);
        QVERIFY2(errors.contains(port.path() + QStringLiteral(": Permission denied")), qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String("belongs to the group dialout")), qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String("sudo usermod -aG dialout $USER")), qPrintable(errors));
    }

    void usbSearchStillListsAPortItMayNotOpen()
    {
        GuardedPort port;
        QVERIFY(port.guard(*groupId("dialout"), 0660));
        finder::FinderSettings settings;
        settings.discovery_addresses = {QStringLiteral("127.0.0.1")};
        const int vendor = settings.kelvra_vids.value(0);
        // The finder is given a fixed port list with one entry: the guarded port, under the first
        // Kelvra vendor id and the first SMU product id.
        const finder::KelvraDeviceFinder finder(settings, [&port, vendor] {
            return QList<finder::SerialPortEntry>{{port.path(), vendor, finder::KelvraDeviceFinder::SMU_PIDS.value(0)}};
        });
        const Unprivileged asNobody;
        // Under Unprivileged the search must still return the port, so listing ports does not
        // depend on being able to open them.
        QCOMPARE(finder.searchKelvraUsbIds(finder::KelvraDeviceFinder::SMU_PIDS), QStringList{port.path()});
    }
};

QTEST_GUILESS_MAIN(TestPortAccess)
#include "test_port_access.moc"
