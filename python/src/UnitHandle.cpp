#include "UnitHandle.h"

#include "PythonErrors.h"
#include "PythonTypes.h"
#include "SweepRunner.h"
#include "cli/FailureSorting.h"
#include "cli/ListCommand.h"
#include "cli/UnitAccess.h"
#include "cli/ValueParsing.h"
#include "models/UnitLink.h"
#include "util/AppInfo.h"

#include <QSettings>

namespace py = pybind11;

namespace pyquillon {

namespace {

QString text(const py::handle& value)
{
    return QString::fromStdString(py::str(value).cast<std::string>());
}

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

}  // namespace

std::unique_ptr<UnitHandle> UnitHandle::open(const QString& address)
{
    const QString trimmed = cli::requireAddress(address, QStringLiteral("open"));
    std::shared_ptr<models::KelvraSMU> smu;
    {
        const py::gil_scoped_release released;
        smu = cli::openUnit(trimmed);
    }
    return std::make_unique<UnitHandle>(std::make_shared<UnitState>(std::move(smu)));
}

UnitHandle::UnitHandle(std::shared_ptr<UnitState> state)
    : m_state(state), m_smu1(state, 1), m_smu2(state, 2), m_vsense1(state, 1), m_vsense2(state, 2)
{
}

QString UnitHandle::boardType() const
{
    return m_state->smu()->boardType();
}

QString UnitHandle::repr() const
{
    const models::KelvraSMU& smu = *m_state->smu();
    if (closed()) {
        return QStringLiteral("<quillon.Unit at %1, closed>").arg(address());
    }
    return QStringLiteral("<quillon.Unit at %1: %2 board, hardware %3, firmware %4>")
        .arg(address(), smu.boardType(), smu.hardware().toString(), smu.firmware().toString());
}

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

SmuChannelHandle& UnitHandle::smu(int number)
{
    if (number == 2) {
        cli::requireFitted(*m_state->smu(), QStringLiteral("smu2"));
        return m_smu2;
    }
    return m_smu1;
}

VsenseChannelHandle& UnitHandle::vsense(int number)
{
    if (number == 2) {
        cli::requireFitted(*m_state->smu(), QStringLiteral("vsense2"));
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

SweepCurve UnitHandle::sweep(int channel, double start, double end, double step, double settle, bool hysteresis,
                             const py::object& currentRange, double secondaryVoltage, int osr,
                             const std::optional<QString>& label, py::object progress)
{
    if (!progress.is_none() && !PyCallable_Check(progress.ptr())) {
        throw py::type_error("progress takes a callable or None");
    }
    models::IVCurveSettings settings;
    settings.voltage_source = channel;
    settings.current_range = sweepRange(currentRange);
    settings.osr = osr;
    settings.start_voltage = start;
    settings.end_voltage = end;
    settings.step_voltage = step;
    settings.settle_time = settle;
    settings.hysteresis = hysteresis;
    settings.secondary_voltage = secondaryVoltage;
    settings.plot_label = label.value_or(QString());
    return SweepRunner(m_state, settings, std::move(progress)).run();
}

std::unique_ptr<LoopStream> UnitHandle::stream(double interval, std::optional<double> duration, const py::object& path,
                                               bool context)
{
    std::unique_ptr<SampleFile> file;
    if (!path.is_none()) {
        file = std::make_unique<SampleFile>(m_state, SampleFile::pathText(path), context);
    }
    return std::make_unique<LoopStream>(m_state, interval, duration, std::move(file));
}

void UnitHandle::close(bool quiet)
{
    const models::SwitchOffOutcome outcome = m_state->close();
    if (outcome.succeeded() || quiet) {
        return;
    }
    QString reason;
    try {
        std::rethrow_exception(outcome.firstFailure);
    } catch (const std::exception& failure) {
        reason = cli::failureMessage(failure);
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
    cli::ListOptions options;
    options.network_only = networkOnly;
    if (!discoveryAddress.is_none()) {
        QString given;
        if (py::isinstance<py::str>(discoveryAddress)) {
            given = text(discoveryAddress);
        } else {
            QStringList parts;
            for (const py::handle item : discoveryAddress) {
                parts << text(item);
            }
            given = parts.join(QLatin1Char(','));
        }
        options.discovery_addresses = finder::FinderSettings::parseAddresses(given);
        if (!options.discovery_addresses) {
            throw py::value_error(
                QStringLiteral("discovery_address takes IPv4 addresses, not '%1'").arg(given).toStdString());
        }
    }
    finder::UnitMap units;
    {
        const py::gil_scoped_release released;
        QSettings store(QString::fromLatin1(util::AppInfo::ORGANISATION),
                        QString::fromLatin1(util::AppInfo::APPLICATION));
        units = cli::ListCommand::search(options, store);
    }
    py::list found;
    for (const auto& [board_number, address] : units) {
        const std::string serial = cli::ListCommand::boardName(board_number).toStdString();
        found.append(PythonTypes::get().foundUnit(serial, serial, address.toStdString()));
    }
    return found;
}

}  // namespace pyquillon
