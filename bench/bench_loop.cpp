// Measurement loop passes per second with all four channels on, over TCP and over a
// serial line, beside the limit that the bytes of one pass set on a 9600-baud line. The
// unit is quillon-sim (loopback TCP, a pseudo-terminal paced at 9600 baud) unless
// --address or --serial names a unit of one's own.
//
// The reference, in the same run: the same six queries of a pass made back to back on one
// thread through the unit model, as a script of one's own would ask them, without the
// loop's thread, its pending calls or its signals.
#include "LoadAverage.h"
#include "UnitOptions.h"
#include "models/KelvraSMU.h"
#include "models/MeasureThread.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const QStringList passCommands{"smu1 get error", "smu1 measure",    "smu2 get error",
                               "smu2 measure",   "vsense1 measure", "vsense2 measure"};

// Bytes that one pass puts on the line: the commands and the unit's replies.
struct PassBytes {
    qint64 commands = 0;
    qint64 replies = 0;
};

PassBytes passBytes(const QString& address)
{
    PassBytes bytes;
    for (const QString& command : passCommands) {
        QTcpSocket socket;
        socket.connectToHost(address, 8888);
        if (!socket.waitForConnected(2000)) {
            return {};
        }
        socket.write(command.toUtf8());
        QByteArray reply;
        while (!reply.endsWith('\n') && socket.waitForReadyRead(2000)) {
            reply += socket.readAll();
        }
        bytes.commands += command.toUtf8().size();
        bytes.replies += reply.size();
    }
    return bytes;
}

// Runs the loop with all four channels on for about `seconds`; passes per second between
// the first and the last sample.
double passesPerSecond(const std::shared_ptr<models::KelvraSMU>& smu, double seconds)
{
    smu->smu1().setEnabled(true);
    smu->smu2().setEnabled(true);
    smu->vsense1().setEnabled(true);
    smu->vsense2().setEnabled(true);

    QThreadPool pool;
    const auto task = std::make_shared<models::MeasureThread>(smu);
    QObject receiver;
    QElapsedTimer clock;
    qint64 firstNs = -1;
    qint64 lastNs = -1;
    long long samples = 0;
    bool finished = false;
    QObject::connect(task->signalsObject(), &models::MeasureSignals::data_signal, &receiver,
                     [&](const models::AllSmuData&) {
                         const qint64 now = clock.nsecsElapsed();
                         if (firstNs < 0) {
                             firstNs = now;
                         }
                         lastNs = now;
                         ++samples;
                         if (static_cast<double>(now - firstNs) / 1e9 >= seconds) {
                             task->disconnectSmu();
                         }
                     });
    QObject::connect(task->signalsObject(), &models::MeasureSignals::finished, &receiver, [&] { finished = true; });
    clock.start();
    models::MeasureThread::start(pool, task);
    const bool ended = QTest::qWaitFor([&] { return finished; }, static_cast<int>(seconds * 1000) + 30000);
    pool.waitForDone();
    if (!ended || samples < 2 || lastNs <= firstNs) {
        return 0;
    }
    return static_cast<double>(samples - 1) / (static_cast<double>(lastNs - firstNs) / 1e9);
}

// The passes per second of the same queries asked back to back on the calling thread.
double plainPassesPerSecond(models::KelvraSMU& smu, double seconds)
{
    smu.smu1().setEnabled(true);
    smu.smu2().setEnabled(true);
    smu.vsense1().setEnabled(true);
    smu.vsense2().setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    long long passes = 0;
    while (static_cast<double>(clock.nsecsElapsed()) / 1e9 < seconds) {
        (void)smu.smu1().error();
        (void)smu.smu1().measure();
        (void)smu.smu2().error();
        (void)smu.smu2().measure();
        (void)smu.vsense1().measure();
        (void)smu.vsense2().measure();
        ++passes;
    }
    return static_cast<double>(passes) / (static_cast<double>(clock.nsecsElapsed()) / 1e9);
}

// Mean time of one "smu1 measure" exchange on the calling thread, in ms.
double exchangeMs(models::KelvraSMU& smu)
{
    constexpr int count = 300;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        smu.smu1().measure();
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6 / count;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    printLoadAverage("before");
    QLoggingCategory::setFilterRules(QStringLiteral("models.*.info=false"));

    // Without --address and --serial the simulator serves both.
    const UnitOptions options = unitOptions(app);

    std::optional<SimProcess> tcpUnit;
    QString tcpAddress = options.address;
    if (tcpAddress.isEmpty()) {
        tcpUnit.emplace(QStringLiteral("127.0.0.70"));
        if (!tcpUnit->start()) {
            std::fprintf(stderr, "bench_loop: quillon-sim did not start\n");
            return 1;
        }
        tcpAddress = tcpUnit->address();
    }
    const PassBytes bytes = passBytes(tcpAddress);
    const auto tcpSmu = std::make_shared<models::KelvraSMU>(tcpAddress);
    const double tcpExchange = exchangeMs(*tcpSmu);
    const double tcpPlain = plainPassesPerSecond(*tcpSmu, 5.0);
    const double tcp = passesPerSecond(tcpSmu, 5.0);
    tcpUnit.reset();

    QTemporaryDir directory;
    std::optional<SimProcess> serialUnit;
    QString device = options.serial;
    if (device.isEmpty()) {
        const QString link = directory.filePath(QStringLiteral("unit"));
        serialUnit.emplace(QStringLiteral("127.0.0.71"), QStringList{QStringLiteral("--serial"), link});
        if (!serialUnit->start()) {
            std::fprintf(stderr, "bench_loop: quillon-sim did not start on a pty\n");
            return 1;
        }
        device = QFileInfo(link).symLinkTarget();
    }
    const auto serialSmu = std::make_shared<models::KelvraSMU>(device);
    const double serialPlain = plainPassesPerSecond(*serialSmu, 10.0);
    const double serial = passesPerSecond(serialSmu, 10.0);

    // 8N1: ten bit times per byte.
    constexpr double secondsPerByte = 10.0 / 9600.0;
    const double replyLimit = 1.0 / (static_cast<double>(bytes.replies) * secondsPerByte);
    const double lineLimit = 1.0 / (static_cast<double>(bytes.commands + bytes.replies) * secondsPerByte);
    std::printf("loop, all four channels on (6 exchanges a pass)\n");
    std::printf("  TCP:                 %7.1f passes/s (one exchange: %.2f ms, of which 1 ms is the pause "
                "before every command)\n",
                tcp, tcpExchange);
    std::printf("  TCP, the same queries back to back on one thread: %.1f passes/s (the loop at %.0f %%)\n", tcpPlain,
                100.0 * tcp / tcpPlain);
    std::printf("  serial:              %7.2f passes/s\n", serial);
    std::printf("  serial, the same queries back to back on one thread: %.2f passes/s (the loop at %.0f %%)\n",
                serialPlain, 100.0 * serial / serialPlain);
    std::printf("  one pass: %lld command bytes, %lld reply bytes\n", static_cast<long long>(bytes.commands),
                static_cast<long long>(bytes.replies));
    std::printf("  9600-baud limit, replies only:                             %.2f passes/s (serial at %.0f %%)\n",
                replyLimit, 100.0 * serial / replyLimit);
    std::printf("  9600-baud limit, commands and replies on one line:        %.2f passes/s (serial at %.0f %%)\n",
                lineLimit, 100.0 * serial / lineLimit);
    printLoadAverage("after");
    std::printf("loop tcp=%.1f/s tcp-plain=%.1f/s ratio=%.3f serial=%.2f/s serial-plain=%.2f/s ratio=%.3f "
                "line-limit=%.2f/s\n",
                tcp, tcpPlain, tcp / tcpPlain, serial, serialPlain, serial / serialPlain, lineLimit);
    return 0;
}
