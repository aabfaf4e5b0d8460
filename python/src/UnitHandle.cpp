/*
 * Implements the Python Unit handle over a shared UnitState: open resolves and checks the address,
 * builds the state and records it in a process-wide list of weak pointers, and the properties read
 * or change the unit through the state's exchange and change calls. sweep turns its keyword
 * arguments into IVCurveSettings and runs them through a SweepRunner; stream hands the state to a
 * LoopStream with an optional sample file. closeEveryUnit walks the weak list at interpreter exit,
 * closes each unit still alive and then waits, without the GIL, for other threads' lock-released
 * waits to return. findUnits runs a background search in short slices between signal checks so
 * that Ctrl+C can end the wait.
 */
#include "UnitHandle.h"

#include "KelvraDeviceFinder/BackgroundSearch.h"
#include "KelvraDeviceFinder/SearchRequest.h"
#include "PythonErrors.h"
#include "PythonTypes.h"
#include "Quantities.h"
#include "SweepRunner.h"
#include "models/BoardType.h"
#include "models/UnitLink.h"
#include "models/UnitReplies.h"
#include "util/AppInfo.h"
#include "util/SessionFailures.h"

#include <QFileInfo>
#include <QSettings>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace py = pybind11;

namespace pyquillon {

namespace {

// Maps current_range to the settings' code: 'auto' gives 0 and a plain int from 1 to 5 passes
// unchanged; bool is excluded explicitly because True is an int in Python and would otherwise read
// as 1. Any other value, including a string other than 'auto', raises ValueError.
int sweepRange(const py::object& value)
{
    if (py::isinstance<py::str>(value) && value.cast<std::string>() == "auto") {
        return 0;
    }
    if (py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value)) {
        const int range = value.cast<int>();
        if (range >= 1 && range <= 5) {
            return range;
        }
    }
    throw py::value_error(QStringLiteral("current_range takes 'auto' or a whole number from 1 to 5, not '%1'")
                              .arg(text(value))
                              .toStdString());
}

// Handles for the second channels exist on every unit; this check at access time is what turns a
// half board's missing smu2 or vsense2 into a ValueError naming the channel and the address.
void requireFitted(const UnitState& state, const char* channel)
{
    if (state.smu()->boardType() == models::HALF_BOARD) {
        throw py::value_error(QStringLiteral("%1 is not fitted on the half board at %2")
                                  .arg(QLatin1String(channel), state.address())
                                  .toStdString());
    }
}

// How long the exit hook waits for other threads' calls to come back once their units are
// closed: a sweep's point ends within the unit's reply time.
constexpr std::chrono::milliseconds EXIT_WAIT_BOUND{5000};

// The units opened and not yet gone, for closeEveryUnit().
std::mutex openUnitsMutex;
// Weak pointers keep the registry from holding a dropped unit alive; expired entries are pruned on
// each new open and skipped at exit.
std::vector<std::weak_ptr<UnitState>> openUnits;

void remember(const std::shared_ptr<UnitState>& state)
{
    const std::lock_guard lock(openUnitsMutex);
    std::erase_if(openUnits, [](const std::weak_ptr<UnitState>& unit) { return unit.expired(); });
    openUnits.push_back(state);
}

}  // namespace

// The order matters: interpreter exit is flagged before anything is closed, so no thread begins a
// new wait; the live units are copied out under the mutex and the list is cleared, and closing
// happens after the mutex is released.
void closeEveryUnit()
{
    // From here on every wait of another thread ends at its next look and no new one begins.
    beginInterpreterExit();
    std::vector<std::shared_ptr<UnitState>> live;
    {
        const std::lock_guard lock(openUnitsMutex);
        for (const std::weak_ptr<UnitState>& unit : openUnits) {
            if (std::shared_ptr<UnitState> state = unit.lock()) {
                live.push_back(std::move(state));
            }
        }
        openUnits.clear();
    }
    // close() results are discarded here: at exit there is no script left to report a failed
    // switch-off to.
    for (const std::shared_ptr<UnitState>& state : live) {
        // A sweep or stream still running in another thread is stopped first.
        static_cast<void>(state->close());
    }
    // The threads that were waiting take the interpreter lock once more on their way out;
    // Python must not end them before they have.
    const py::gil_scoped_release released;
    // The GIL is released for this wait so the other threads can take it on their way out; the
    // wait is bounded by EXIT_WAIT_BOUND and its result is ignored.
    static_cast<void>(awaitLockReleasedWaits(EXIT_WAIT_BOUND));
}

namespace {

// Registration follows construction, so a UnitState whose constructor throws (an unreachable unit,
// a refused reply) never enters the registry.
std::shared_ptr<UnitState> opened(const QString& address)
{
    auto state = std::make_shared<UnitState>(address);
    remember(state);
    return state;
}

}  // namespace

std::unique_ptr<UnitHandle> UnitHandle::open(const QString& address)
{
    // Surrounding whitespace is dropped before the empty check, so an address of only spaces is
    // refused like an empty one.
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        throw py::value_error("open: the unit's address is empty");
    }
    // A path that exists is a serial port, wherever it lies (a link to a pty, a udev name):
    // the unit is opened on the device it leads to.
    QString target = trimmed;
    // Only an address that contains a slash and exists on disk is treated as a path; it is
    // resolved to its canonical file so a symbolic link leads to its /dev node, and anything
    // outside /dev, a directory or something QFileInfo reports as a file is refused. A host name
    // or 'COM3' skips this and is passed on as given.
    if (trimmed.contains(QLatin1Char('/')) && QFileInfo::exists(trimmed)) {
        const QFileInfo device(QFileInfo(trimmed).canonicalFilePath());
        if (!device.filePath().startsWith(QLatin1String("/dev/")) || device.isDir() || device.isFile()) {
            throw py::value_error(QStringLiteral("open: %1 is not a serial port (a serial port is a device such "
                                                 "as /dev/ttyACM0)")
                                      .arg(trimmed)
                                      .toStdString());
        }
        target = device.filePath();
    }
    // Each failure is rethrown as the same kind with the address as the script gave it (trimmed,
    // not the resolved device) in the message; the handlers are tried in order, and any
    // CommunicationError not caught earlier becomes a ConnectionError.
    try {
        return std::make_unique<UnitHandle>(opened(target));
    } catch (const util::UnitReplyError& failure) {
        throw util::UnitReplyError(QStringLiteral("the unit at %1 does not answer as a source-measure unit: %2")
                                       .arg(trimmed, failure.message()));
    } catch (const util::SerialPortError& failure) {
        throw util::SerialPortError(QStringLiteral("cannot open the unit at %1: %2").arg(trimmed, failure.message()));
    } catch (const util::CommunicationError& failure) {
        throw util::ConnectionError(QStringLiteral("cannot reach the unit at %1: %2").arg(trimmed, failure.message()));
    }
}

// All four channel handles are built even on a half board, each sharing the state; smu() and
// vsense() refuse the second ones when a script asks for them.
UnitHandle::UnitHandle(std::shared_ptr<UnitState> state)
    : m_state(state), m_smu1(state, 1), m_smu2(state, 2), m_vsense1(state, 1), m_vsense2(state, 2)
{
}

QString UnitHandle::boardType() const
{
    return m_state->smu()->boardType();
}

// The closed case is checked first so a closed unit's repr shows only its address; the open case
// reads board type and versions without going through exchange.
QString UnitHandle::repr() const
{
    const models::KelvraSMU& smu = *m_state->smu();
    if (closed()) {
        return QStringLiteral("<quillon.Unit at %1, closed>").arg(address());
    }
    return QStringLiteral("<quillon.Unit at %1: %2 board, hardware %3, firmware %4>")
        .arg(address(), smu.boardType(), smu.hardware().toString(), smu.firmware().toString());
}

// The three reads run inside a single exchange call; the serial number comes from a UnitLink built
// over the same connection, and the versions and MAC are trimmed of surrounding whitespace before
// they reach Python.
py::object UnitHandle::info()
{
    struct Read {
        std::pair<QString, QString> versions;
        QString mac;
        vantorix::SerialNumber serial;
    };
    const Read read = m_state->exchange([this] {
        models::KelvraSMU& smu = *m_state->smu();
        Read result;
        result.versions = smu.getVersions();
        result.mac = smu.macAddress();
        result.serial = models::UnitLink(smu.connection(), vantorix::defaultDeviceFactory()).serial();
        return result;
    });
    return PythonTypes::get().unitInfo(boardType().toStdString(), read.versions.first.trimmed().toStdString(),
                                       read.versions.second.trimmed().toStdString(), read.serial.text().toStdString(),
                                       read.serial.board_number, read.mac.trimmed().toStdString());
}

// Any number other than 2 gives channel 1; the bindings pass only 1 or 2.
SmuChannelHandle& UnitHandle::smu(int number)
{
    if (number == 2) {
        requireFitted(*m_state, "smu2");
        return m_smu2;
    }
    return m_smu1;
}

VsenseChannelHandle& UnitHandle::vsense(int number)
{
    if (number == 2) {
        requireFitted(*m_state, "vsense2");
        return m_vsense2;
    }
    return m_vsense1;
}

bool UnitHandle::fan()
{
    return m_state->exchange([this] { return m_state->smu()->fanMode(); });
}

void UnitHandle::setFan(bool value)
{
    models::KelvraSMU& smu = *m_state->smu();
    m_state->change(
        QStringLiteral("unit.fan_mode"), [&smu, value] { smu.setFanMode(value); }, true);
}

bool UnitHandle::led()
{
    // Lit LEDs are the unit's dark mode switched off, as on the tool bar.
    return !m_state->exchange([this] { return m_state->smu()->darkMode(); });
}

void UnitHandle::setLed(bool value)
{
    models::KelvraSMU& smu = *m_state->smu();
    // The led property is the inverse of dark mode on both read and write: led=True sends
    // setDarkMode(false), and a unit in dark mode reads as led False.
    m_state->change(
        QStringLiteral("unit.dark_mode"), [&smu, value] { smu.setDarkMode(!value); }, true);
}

bool UnitHandle::shutter()
{
    return m_state->exchange([this] { return m_state->smu()->shutter(); });
}

void UnitHandle::setShutter(bool value)
{
    models::KelvraSMU& smu = *m_state->smu();
    m_state->change(
        QStringLiteral("unit.shutter"), [&smu, value] { smu.setShutter(value); }, true);
}

// A non-callable progress is refused before any settings are built, so progress=True fails without
// the unit being touched.
py::object UnitHandle::sweep(const SweepArguments& arguments)
{
    if (!arguments.progress.is_none() && !PyCallable_Check(arguments.progress.ptr())) {
        throw py::type_error("progress takes a callable or None");
    }
    models::IVCurveSettings settings;
    settings.voltage_source = arguments.channel;
    settings.current_range = sweepRange(arguments.current_range);
    settings.osr = arguments.osr;
    settings.start_voltage = arguments.start;
    settings.end_voltage = arguments.end;
    settings.step_voltage = arguments.step;
    settings.settle_time = arguments.settle;
    settings.hysteresis = arguments.hysteresis;
    settings.secondary_voltage = arguments.secondary_voltage;
    settings.record_secondary = arguments.secondary_current;
    settings.plot_label = arguments.label.value_or(QString());
    // The three stepping keywords are counted so that one or two of them alone are refused:
    // secondary_start and secondary_end without secondary_step give stepped 2 and raise
    // ValueError, all three turn on step_secondary for a family, and none leaves a single sweep.
    const int stepped =
        (arguments.secondary_start ? 1 : 0) + (arguments.secondary_end ? 1 : 0) + (arguments.secondary_step ? 1 : 0);
    if (stepped != 0 && stepped != 3) {
        throw py::value_error("a family of curves takes secondary_start, secondary_end and secondary_step together");
    }
    if (stepped == 3) {
        settings.step_secondary = true;
        settings.secondary_start = *arguments.secondary_start;
        settings.secondary_end = *arguments.secondary_end;
        settings.secondary_step = *arguments.secondary_step;
    }
    // The runner is a temporary made per call; settings is copied into it, and run() returns only
    // once the sweep has ended or raised.
    return SweepRunner(m_state, settings, arguments.progress).run();
}

std::unique_ptr<LoopStream> UnitHandle::stream(double interval, std::optional<double> duration, const py::object& path,
                                               bool context)
{
    // The sample file is created before the stream exists; with no path the stream gets a null
    // file and writes nothing.
    std::unique_ptr<SampleFile> file;
    if (!path.is_none()) {
        file = std::make_unique<SampleFile>(m_state, pathText(path, QStringLiteral("path")), context);
    }
    return std::make_unique<LoopStream>(m_state, interval, duration, std::move(file));
}

void UnitHandle::close(bool quiet)
{
    // The state's close runs in every case; quiet only suppresses raising. Otherwise the first
    // stored failure is rethrown just to read its message, and the CommunicationError names every
    // channel that failed, joined by commas.
    const models::SwitchOffOutcome outcome = m_state->close();
    if (outcome.succeeded() || quiet) {
        return;
    }
    QString reason;
    try {
        std::rethrow_exception(outcome.firstFailure);
    } catch (const std::exception& failure) {
        reason = models::failureMessage(failure);
    } catch (...) {
        reason = QStringLiteral("unknown failure");
    }
    const QString message =
        QStringLiteral("could not switch %1 off: %2").arg(outcome.failed.join(QStringLiteral(", ")), reason);
    PyErr_SetString(communicationErrorType(), message.toUtf8().constData());
    throw py::error_already_set();
}

py::list findUnits(const py::object& discoveryAddress, bool networkOnly)
{
    finder::SearchRequest request;
    request.network_only = networkOnly;
    if (!discoveryAddress.is_none()) {
        QString given;
        // A string is passed through whole; any other object is iterated and its items joined with
        // commas, so a list ['a', 'b'] and the string 'a,b' reach parseAddresses identically.
        if (py::isinstance<py::str>(discoveryAddress)) {
            given = text(discoveryAddress);
        } else {
            QStringList parts;
            for (const py::handle item : discoveryAddress) {
                parts << text(item);
            }
            given = parts.join(QLatin1Char(','));
        }
        request.discovery_addresses = finder::FinderSettings::parseAddresses(given);
        // parseAddresses gives an empty optional for text it cannot read, which becomes a
        // ValueError quoting the joined text.
        if (!request.discovery_addresses) {
            throw py::value_error(
                QStringLiteral("discovery_address takes IPv4 addresses, not '%1'").arg(given).toStdString());
        }
    }
    std::optional<finder::BackgroundSearch> search;
    {
        // The settings store is opened and the search started with the interpreter lock released,
        // like the waits below.
        const LockReleased released;
        QSettings store(QString::fromLatin1(util::AppInfo::ORGANISATION),
                        QString::fromLatin1(util::AppInfo::APPLICATION));
        search.emplace(request.finder(store));
    }
    // Ctrl+C ends the wait at once; the search itself ends before its next probe.
    while (true) {
        // Each pass waits one SIGNAL_SLICE without the GIL, then checkSignals runs with it held,
        // so a pending Ctrl+C raises between slices instead of after the whole search.
        bool ended = false;
        {
            const LockReleased released;
            ended = search->waitFor(SIGNAL_SLICE);
        }
        if (ended) {
            break;
        }
        checkSignals();
    }
    const finder::UnitMap units = search->result();
    py::list found;
    // Each entry's board number is turned into its unit name, which fills both the board and the
    // serial field of the FoundUnit.
    for (const auto& [board_number, address] : units) {
        const std::string serial = finder::unitName(board_number).toStdString();
        found.append(PythonTypes::get().foundUnit(serial, serial, address.toStdString()));
    }
    return found;
}

}  // namespace pyquillon
