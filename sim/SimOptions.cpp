/*
 * Reads the command line into a SimOptions, starting from its defaults and overwriting only what
 * was given. QCommandLineParser handles --help and unknown options. OptionReader checks each value
 * and stores it in its target. Any value out of range or of the wrong form stops the program with
 * a message and exit status 2. Pairs of options that exclude each other are checked after all
 * single values have been read.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Exit status 2 tells a usage error apart from a run that fails later.
[[noreturn]] void usageError(const QString& message)
{
    std::fprintf(stderr, "quillon-sim: %s\nTry 'quillon-sim --help'.\n", qPrintable(message));
    std::exit(2);
}

// Every reader returns at once when its option is absent, so the target keeps the default
// SimOptions gave it.
class OptionReader {
public:
    explicit OptionReader(const QCommandLineParser& parser) : m_parser(parser) {}

    // Both bounds are inclusive. Text that is not a whole number fails toInt and gets the same
    // message as an out-of-range value; for example, --week 64 fails against the upper bound 0x3F.
    void integer(const QString& name, int low, int high, int& target) const
    {
        if (!m_parser.isSet(name)) {
            return;
        }
        bool ok = false;
        const int value = m_parser.value(name).toInt(&ok);
        if (!ok || value < low || value > high) {
            usageError(QStringLiteral("--%1 takes a whole number from %2 to %3, not '%4'")
                           .arg(name)
                           .arg(low)
                           .arg(high)
                           .arg(m_parser.value(name)));
        }
        target = value;
    }

    // The value goes through an int that starts at the current port, so 70000 is rejected by the
    // range check before the narrowing cast could wrap it.
    void port(const QString& name, quint16& target) const
    {
        int value = target;
        integer(name, 1, 65535, value);
        target = static_cast<quint16>(value);
    }

    void text(const QString& name, QString& target) const
    {
        if (m_parser.isSet(name)) {
            target = m_parser.value(name);
        }
    }

    void load(const QString& name, LoadModel& target) const
    {
        if (!m_parser.isSet(name)) {
            return;
        }
        // An unparsable text yields an empty result and ends the program, so the dereference below
        // is reached only with a valid load.
        const auto load = LoadModel::parse(m_parser.value(name));
        if (!load) {
            usageError(
                QStringLiteral("--%1 takes resistor:OHMS, diode or open, not '%2'").arg(name, m_parser.value(name)));
        }
        target = *load;
    }

private:
    const QCommandLineParser& m_parser;
};

QList<QCommandLineOption> optionList()
{
    // The defaults are named in the help texts instead of being set on the options, so the code
    // reads a default only from SimOptions.
    const auto value = [](const char* name, const char* help, const char* valueName, const char* fallback = nullptr) {
        QCommandLineOption option(QString::fromLatin1(name), QString::fromLatin1(help), QString::fromLatin1(valueName));
        if (fallback) {
            option.setDefaultValue(QString::fromLatin1(fallback));
        }
        return option;
    };
    // A flag has no value name; only its presence is read, through isSet.
    const auto flag = [](const char* name, const char* help) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help));
    };
    return {
        value("address", "Address to serve on: TCP commands and UDP discovery (default 127.0.0.1).", "A"),
        value("port", "TCP port for commands (default 8888).", "N"),
        value("discovery-port", "UDP port for the discovery datagram (default 8889).", "N"),
        value("serial", "Also serve the unit on a pseudo-terminal linked at PATH.", "PATH"),
        value("serial-baud", "Pace serial replies as a line at N baud would; 0: no pacing (default 9600).", "N"),
        value("log-commands", "Append every command received to FILE, one line each.", "FILE"),
        value("board", "Board type: full (board code 65) or half (66), unless --board-code is given.", "TYPE"),
        value("board-number", "Board number in the serial number (default 1234).", "N"),
        value("board-code", "Board code, the serial number's year field (default 65).", "N"),
        value("model", "Model number (default 5).", "N"),
        value("product", "Product number (default 2).", "N"),
        value("week", "Week of manufacture (default 20).", "N"),
        value("hardware", "Hardware version (default 1.2.0).", "TEXT"),
        value("firmware", "Firmware version (default 2.4.1); before 2.4.0 the fan takes \"get fan\"/\"set fan\".",
              "TEXT"),
        value("mac", "MAC address reported by \"eth0 mac\" (default derived from the board number).", "TEXT"),
        value("product-id", "Answer to \"product id\" (default V-610).", "TEXT"),
        value("load-smu1", "Load on SMU 1: resistor:OHMS, diode or open (default resistor:1000).", "LOAD"),
        value("load-smu2", "Load on SMU 2: resistor:OHMS, diode or open (default resistor:1000).", "LOAD"),
        value("load",
              "Load across both channels: transistor (drain on SMU 1, gate on SMU 2), instead of "
              "--load-smu1 and --load-smu2.",
              "LOAD"),
        value("reset-time", "How long \"reset\" keeps the unit unreachable, in ms (default 5000).", "MS"),
        value("idle-gap", "Quiet time that ends a command with an argument, in ms (default 3).", "MS"),
        value("seed", "Seed of the reading noise (default: random).", "N"),
        flag("no-noise", "Exact readings, without noise."),
        flag("verbose", "Print every exchange on standard error."),
        value("drop-after", "Fault: answer N commands, then close every connection without a reply.", "N"),
        flag("junk", "Fault: answer every query with bytes that are not UTF-8."),
        value("split", "Fault: send each reply in two writes MS ms apart.", "MS"),
        value("late", "Fault: delay every reply by MS ms.", "MS"),
        flag("silent", "Fault: accept connections and read commands, never answer."),
        flag("huge", "Fault: answer every query with 100 KiB."),
        flag("one-command", "Close every TCP connection after its first command (and its reply)."),
        value("refuse-after",
              "Fault: once the first command beginning with TEXT is taken, refuse TCP connections for 300 ms.", "TEXT"),
        value("stall-after",
              "Fault: once the first command beginning with TEXT is taken, leave TCP connection requests unanswered "
              "for 1.5 s, so that the client's next connection times out.",
              "TEXT"),
    };
}

}  // namespace

SimOptions SimOptions::fromArguments(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated two-channel source-measure unit: answers the unit's commands over TCP, "
                       "on a pseudo-terminal as a serial port, and the discovery datagram over UDP."));
    parser.addHelpOption();
    parser.addOptions(optionList());
    // process prints help or reports an unknown option and ends the program, so everything below
    // sees only known options.
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty()) {
        usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    }

    SimOptions options;
    const OptionReader read(parser);
    if (parser.isSet(QStringLiteral("address"))) {
        // An unparsable text yields an address whose protocol is not IPv4, so a typo is rejected
        // just like an IPv6 address.
        options.address = QHostAddress(parser.value(QStringLiteral("address")));
        if (options.address.protocol() != QAbstractSocket::IPv4Protocol) {
            usageError(QStringLiteral("--address takes an IPv4 address, not '%1'")
                           .arg(parser.value(QStringLiteral("address"))));
        }
    }
    read.port(QStringLiteral("port"), options.port);
    read.port(QStringLiteral("discovery-port"), options.discoveryPort);
    read.text(QStringLiteral("serial"), options.serialLink);
    // A baud of 0 turns pacing off, as the help text says, so 0 is in range here.
    read.integer(QStringLiteral("serial-baud"), 0, 4'000'000, options.serialBaud);
    read.text(QStringLiteral("log-commands"), options.commandLogPath);

    UnitIdentity& identity = options.identity;
    if (parser.isSet(QStringLiteral("board"))) {
        const QString board = parser.value(QStringLiteral("board"));
        if (board != QLatin1String("full") && board != QLatin1String("half")) {
            usageError(QStringLiteral("--board takes full or half, not '%1'").arg(board));
        }
        // --board only sets the board code, and --board-code is read after it, so an explicit code
        // wins: --board half --board-code 70 gives 70.
        identity.boardCode = board == QLatin1String("full") ? 65 : 66;
    }
    // The ranges bound each field: a 16-bit board number, an 8-bit code and model, a 10-bit
    // product (up to 1023) and a 6-bit week (up to 63).
    read.integer(QStringLiteral("board-number"), 0, 0xFFFF, identity.boardNumber);
    read.integer(QStringLiteral("board-code"), 0, 0xFF, identity.boardCode);
    read.integer(QStringLiteral("model"), 0, 0xFF, identity.model);
    read.integer(QStringLiteral("product"), 0, 0x3FF, identity.product);
    read.integer(QStringLiteral("week"), 0, 0x3F, identity.week);
    read.text(QStringLiteral("hardware"), identity.hardware);
    read.text(QStringLiteral("firmware"), identity.firmware);
    read.text(QStringLiteral("mac"), identity.mac);
    read.text(QStringLiteral("product-id"), identity.productId);
    read.load(QStringLiteral("load-smu1"), options.loads[0]);
    read.load(QStringLiteral("load-smu2"), options.loads[1]);
    if (parser.isSet(QStringLiteral("load"))) {
        // The value is trimmed and lowercased, so " Transistor " is accepted, but the message
        // quotes the text as given.
        const QString load = parser.value(QStringLiteral("load")).trimmed().toLower();
        if (load != QLatin1String("transistor")) {
            usageError(QStringLiteral("--load takes transistor, not '%1'").arg(parser.value(QStringLiteral("load"))));
        }
        // Each channel carries the transistor's drain or gate, so a separate load on either
        // channel would contradict it.
        if (parser.isSet(QStringLiteral("load-smu1")) || parser.isSet(QStringLiteral("load-smu2"))) {
            usageError(
                QStringLiteral("--load transistor spans both channels: it excludes --load-smu1 and --load-smu2"));
        }
        options.transistor = TransistorModel();
    }

    // One day: 24 × 3600 × 1000 = 86,400,000 ms is the longest delay any millisecond option takes.
    constexpr int maxMs = 24 * 3600 * 1000;
    read.integer(QStringLiteral("reset-time"), 0, maxMs, options.resetTimeMs);
    int idleGapMs = static_cast<int>(options.idleGap.count());
    // The gap must be at least 1 ms, since a gap of zero could not end a command by quiet time.
    read.integer(QStringLiteral("idle-gap"), 1, 10'000, idleGapMs);
    options.idleGap = std::chrono::milliseconds(idleGapMs);
    options.noise = !parser.isSet(QStringLiteral("no-noise"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // Every 64-bit value can be given; without --seed each run draws a new random seed, so
        // readings repeat only when a seed is passed.
        options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok) {
            usageError(
                QStringLiteral("--seed takes a whole number, not '%1'").arg(parser.value(QStringLiteral("seed"))));
        }
    } else {
        options.seed = QRandomGenerator::global()->generate64();
    }

    FaultSettings& faults = options.faults;
    // 0 is allowed here as well; the upper bound is simply the largest int.
    read.integer(QStringLiteral("drop-after"), 0, std::numeric_limits<int>::max(), faults.dropAfter);
    read.integer(QStringLiteral("split"), 0, maxMs, faults.splitMs);
    read.integer(QStringLiteral("late"), 0, maxMs, faults.lateMs);
    faults.junk = parser.isSet(QStringLiteral("junk"));
    faults.silent = parser.isSet(QStringLiteral("silent"));
    faults.huge = parser.isSet(QStringLiteral("huge"));
    faults.oneCommand = parser.isSet(QStringLiteral("one-command"));
    // These store prefixes of command text; SimUnit compares each command against them and acts on
    // the first match only.
    read.text(QStringLiteral("refuse-after"), faults.refuseAfter);
    read.text(QStringLiteral("stall-after"), faults.stallAfter);
    // Both options decide what every query is answered with, so they cannot be given together.
    if (faults.junk && faults.huge) {
        usageError(QStringLiteral("--junk and --huge exclude each other"));
    }
    return options;
}
