/*
 * Integration tests for KelvraDeviceFinder that cover network discovery of simulated units on
 * loopback addresses, the choice of USB ports by vendor and product id, the probing of unknown
 * serial ports, and the reading of FinderSettings from a QSettings store. Each test starts
 * SimProcess units, some of them also on a pty inside the temporary directory. It then builds a
 * finder whose port list comes from a lambda instead of the system, and checks the returned
 * UnitMap together with the command log each simulator kept. FakeNetworkUnit covers network
 * replies the simulator cannot give, running its own event loop on another thread.
 */
#include "KelvraDeviceFinder/FinderSettings.h"
#include "KelvraDeviceFinder/KelvraDeviceFinder.h"
#include "support/SimProcess.h"
#include "vantorix/SerialConnection.h"

#include <QHostAddress>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <memory>

using finder::KelvraDeviceFinder;
using finder::SerialPortEntry;
using finder::UnitMap;

// Registers UnitMap with Qt's meta-type system so values of it can be held in a QVariant.
Q_DECLARE_METATYPE(UnitMap)

namespace {

// The default maker vendor id; ports listed with it are read directly, others have to pass the
// probe first.
constexpr int kelvraVid = finder::FinderSettings::DEFAULT_KELVRA_VID;

// Only the discovery addresses are set; every other setting keeps its default. The lambda captures
// the port list by value, so the finder never sees the machine's real serial ports, and the
// default empty list leaves the USB search with nothing to find.
KelvraDeviceFinder finderFor(const QStringList& discovery, const QList<SerialPortEntry>& ports = {})
{
    finder::FinderSettings settings;
    settings.discovery_addresses = discovery;
    return KelvraDeviceFinder(settings, [ports] { return ports; });
}

// Builds an expected map in the given order through insert, so a repeated board would keep its
// first position and take its last address.
UnitMap unitsOf(const QList<UnitMap::Entry>& entries)
{
    UnitMap map;
    for (const auto& [board, address] : entries) {
        map.insert(board, address);
    }
    return map;
}

QString describe(const UnitMap& units)
{
    QStringList parts;
    for (const auto& [board, address] : units) {
        parts << QStringLiteral("%1=%2").arg(board).arg(address);
    }
    return parts.join(QLatin1Char(' '));
}

// A unit on the network that the simulator cannot play: it answers the discovery datagram
// and, when given a serial reply, takes TCP connections and answers "serial" with it. It
// runs on a thread of its own because the search blocks the test's thread.
class FakeNetworkUnit : public QThread {
public:
    // With no serial reply, no TCP server is started, so the unit answers discovery but refuses
    // every connection.
    FakeNetworkUnit(QString address, std::optional<QByteArray> serialReply)
        : m_address(std::move(address)), m_serialReply(std::move(serialReply))
    {
    }
    // quit ends the exec loop and wait joins the thread; if run returned early without an event
    // loop, quit does nothing and wait returns at once.
    ~FakeNetworkUnit() override
    {
        quit();
        wait();
    }

    // Spins the test's event loop for up to 5 s until run publishes m_ready. Only 1 counts as
    // success; 2 means a bind or listen failed, and a timeout also gives false.
    bool startListening()
    {
        start();
        return QTest::qWaitFor([this] { return m_ready.loadAcquire() != 0; }, 5000) && m_ready.loadAcquire() == 1;
    }

protected:
    // The sockets are created inside run so that they belong to the new thread, and the handlers
    // connected with them as context run on its event loop.
    void run() override
    {
        QUdpSocket discovery;
        QTcpServer server;
        // Binding to the one loopback address rather than to any address lets several fake units
        // and simulators share these port numbers on different addresses.
        bool ok = discovery.bind(QHostAddress(m_address), 8889);
        if (m_serialReply) {
            ok = ok && server.listen(QHostAddress(m_address), 8888);
        }
        QObject::connect(&discovery, &QUdpSocket::readyRead, &discovery, [&discovery] {
            while (discovery.hasPendingDatagrams()) {
                QHostAddress sender;
                quint16 port = 0;
                // The datagram's content is read only to empty the queue; any datagram is answered
                // with the same fixed reply, sent back to the sender's address and port.
                QByteArray datagram(discovery.pendingDatagramSize(), Qt::Uninitialized);
                discovery.readDatagram(datagram.data(), datagram.size(), &sender, &port);
                discovery.writeDatagram("vynx", sender, port);
            }
        });
        // Each accepted connection gets its own handler. A command is answered only when one read
        // holds exactly "serial" or "product id", with no terminator; any other text gets no
        // reply.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray command = socket->readAll();
                if (command == "serial") {
                    // The configured bytes plus a newline, e.g. "12G4\n" for the unit whose serial
                    // is not hexadecimal.
                    socket->write(*m_serialReply + '\n');
                } else if (command == "product id") {
                    socket->write("V-610\n");
                }
            });
            // The socket is a child of the server; deleting it on disconnect keeps finished
            // connections from piling up until the server ends.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
        // The release store pairs with the acquire load in startListening. It is published before
        // exec so the test can go on while the loop runs; on failure run returns and the thread
        // ends.
        m_ready.storeRelease(ok ? 1 : 2);
        if (ok) {
            exec();
        }
    }

private:
    QString m_address;
    std::optional<QByteArray> m_serialReply;
    // Zero until run reports: 1 when listening, 2 when setup failed.
    QAtomicInt m_ready;
};

}  // namespace

// Each private slot is one test case; all of them share one temporary directory for their ptys and
// the settings file.
class TestDeviceFinder : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Pty names are reused across tests, which works because every simulator is destroyed at the
    // end of its test.
    QString ptyPath(const QString& name) const { return m_dir.filePath(name); }

    // A simulated unit on a loopback address and, when ptyName is given, on a pty too.
    std::unique_ptr<SimProcess> startSim(const QString& address, QStringList arguments, const QString& ptyName = {})
    {
        // --serial makes the simulator serve on a pty at that path as well as on the network.
        if (!ptyName.isEmpty()) {
            arguments << QStringLiteral("--serial") << ptyPath(ptyName);
        }
        auto sim = std::make_unique<SimProcess>(address, arguments);
        // A failed start yields nullptr, which each test checks with QVERIFY before using the
        // simulator.
        return sim->start() ? std::move(sim) : nullptr;
    }

private slots:
    // A second insert of board 5 changes its address but keeps it ahead of 9. value returns an
    // empty optional for board 7, which was never inserted.
    void laterFindOfABoardNumberReplacesItsAddressInPlace()
    {
        UnitMap units;
        units.insert(5, QStringLiteral("/dev/ttyACM0"));
        units.insert(9, QStringLiteral("/dev/ttyACM1"));
        units.insert(5, QStringLiteral("192.168.1.50"));
        QCOMPARE(units.entries(), (QList<UnitMap::Entry>{{5, "192.168.1.50"}, {9, "/dev/ttyACM1"}}));
        QCOMPARE(units.value(5), std::optional<QString>(QStringLiteral("192.168.1.50")));
        QCOMPARE(units.value(7), std::optional<QString>());
    }

    void findsNetworkUnitsInOrderOfReply()
    {
        // Two simulators on separate addresses; the expected text lists them in the order they
        // reply.
        auto seven = startSim(QStringLiteral("127.0.0.40"), {"--board-number", "7"});
        auto twelve = startSim(QStringLiteral("127.0.0.41"), {"--board-number", "12"});
        QVERIFY(seven && twelve);
        const UnitMap units = finderFor({"127.0.0.40", "127.0.0.41"}).findSMUs();
        QCOMPARE(describe(units), QStringLiteral("7=127.0.0.40 12=127.0.0.41"));
        // Two serial-number reads and the product text.
        QCOMPARE(seven->commandLog(), (QStringList{"serial", "serial", "product id"}));
    }

    // A unit that closes every connection after its one command is found all the same.
    void findsAUnitThatTakesOneCommandPerConnection()
    {
        // The simulator drops each connection after one command, so every read has to open its own
        // connection.
        auto strict = startSim(QStringLiteral("127.0.0.247"), {"--board-number", "31", "--one-command"});
        QVERIFY(strict);
        const UnitMap units = finderFor({"127.0.0.247"}).findSMUs();
        QCOMPARE(describe(units), QStringLiteral("31=127.0.0.247"));
        QCOMPARE(strict->commandLog(), (QStringList{"serial", "serial", "product id"}));
    }

    // Each row gives the simulator a board code or product id that the finder must refuse, either
    // over the network or over USB.
    void leavesOutUnitsOfOtherKinds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("overUsb");
        QTest::newRow("network, board code 67") << QStringList{"--board-code", "67"} << false;
        QTest::newRow("network, board code 75") << QStringList{"--board-code", "75"} << false;
        QTest::newRow("network, other product") << QStringList{"--product-id", "V-611"} << false;
        QTest::newRow("usb, board code 67") << QStringList{"--board-code", "67"} << true;
        QTest::newRow("usb, board code 75") << QStringList{"--board-code", "75"} << true;
    }
    void leavesOutUnitsOfOtherKinds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, overUsb);
        auto sim = startSim(QStringLiteral("127.0.0.43"), arguments, overUsb ? QStringLiteral("other") : QString());
        QVERIFY(sim);
        // The potentiostat's product identifier: its port is searched, its unit left out.
        const QList<SerialPortEntry> ports{{ptyPath("other"), kelvraVid, 0x0071}};
        const UnitMap units =
            overUsb ? finderFor({"127.0.0.48"}, ports).findSMUs() : finderFor({"127.0.0.43"}).findSMUs();
        // The unit's description serves as the failure message when it was listed after all.
        QVERIFY2(units.isEmpty(), qPrintable(describe(units)));
        // The serial command in the log shows that the unit was read and then left out, rather
        // than never reached.
        QVERIFY(sim->commandLog().contains(QStringLiteral("serial")));
    }

    // Board 5 can be reached over both USB and the network; board 9 only over USB, since discovery
    // asks only 127.0.0.43.
    void unitOnUsbAndNetworkIsListedOnceInItsPlaceWithTheNetworkAddress()
    {
        auto first = startSim(QStringLiteral("127.0.0.43"), {"--board-number", "5"}, QStringLiteral("first"));
        auto second = startSim(QStringLiteral("127.0.0.44"), {"--board-number", "9"}, QStringLiteral("second"));
        QVERIFY(first && second);
        const QList<SerialPortEntry> ports{{ptyPath("first"), kelvraVid, 0x0051},
                                           {ptyPath("second"), kelvraVid, 0x0061}};
        const UnitMap units = finderFor({"127.0.0.43"}, ports).findSMUs();
        // Board 5 keeps its place from the USB list but carries the network address.
        QCOMPARE(units, unitsOf({{5, "127.0.0.43"}, {9, ptyPath("second")}}));
    }

    // The expected lists imply that the SMU ids include 81 and 98 but not 114, and that the
    // potentiostat ids include 114.
    void usbPortsArePickedByVendorAndProduct_data()
    {
        QTest::addColumn<QList<int>>("pids");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("smu") << KelvraDeviceFinder::SMU_PIDS << QStringList{"smu-81", "smu-98"};
        QTest::newRow("potentiostat") << KelvraDeviceFinder::POTENTIOSTAT_PIDS << QStringList{"pstat-114"};
    }
    void usbPortsArePickedByVendorAndProduct()
    {
        QFETCH(QList<int>, pids);
        QFETCH(QStringList, expected);
        // Entries with a foreign vendor, no ids at all, an unknown product id or only a vendor id
        // are never picked; the picked ones keep the listing's order.
        const QList<SerialPortEntry> ports{
            {"smu-81", kelvraVid, 81},      {"other-vendor", 0x0403, 81},
            {"pstat-114", kelvraVid, 114},  {"no-ids", {}, {}},
            {"unknown-pid", kelvraVid, 1},  {"smu-98", kelvraVid, 98},
            {"vendor-only", kelvraVid, {}},
        };
        QCOMPARE(finderFor({"127.0.0.48"}, ports).searchKelvraUsbIds(pids), expected);
    }

    // The vendor ids in the settings replace the default: "b" carries the default vid and is not
    // picked.
    void otherVendorsVendorIdsComeFromTheSettings()
    {
        finder::FinderSettings settings;
        settings.discovery_addresses = {"127.0.0.48"};
        settings.kelvra_vids = {0x1234, 0x2345};
        const KelvraDeviceFinder finder(settings, [] {
            return QList<SerialPortEntry>{{"a", 0x2345, 82}, {"b", kelvraVid, 82}, {"c", 0x1234, 97}};
        });
        QCOMPARE(finder.searchKelvraUsbIds(KelvraDeviceFinder::SMU_PIDS), (QStringList{"a", "c"}));
    }

    // Each row changes how the simulator answers the product id query; only the complete, timely
    // and matching answer makes the port a candidate.
    void probeTakesOnlyTheFullAnswer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("candidate");
        QTest::newRow("answered in full") << QStringList{} << true;
        QTest::newRow("answered in part within 0.1 s") << QStringList{"--split", "400"} << false;
        QTest::newRow("answered too late") << QStringList{"--late", "400"} << false;
        QTest::newRow("not answered") << QStringList{"--silent"} << false;
        QTest::newRow("answered with other text") << QStringList{"--product-id", "V-611"} << false;
        QTest::newRow("answered with the first four characters") << QStringList{"--product-id", "V-61"} << false;
        QTest::newRow("answered with bytes that are not UTF-8") << QStringList{"--junk"} << false;
    }
    void probeTakesOnlyTheFullAnswer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, candidate);
        auto sim = startSim(QStringLiteral("127.0.0.45"), arguments, QStringLiteral("probed"));
        QVERIFY(sim);
        const QString port = ptyPath("probed");
        // The vendor id is not in the settings' list, so the port is probed instead of read
        // directly.
        const KelvraDeviceFinder finder = finderFor({"127.0.0.48"}, {{port, 0x0403, 0x6001}});
        QCOMPARE(finder.searchVorkUsb(), candidate ? QStringList{port} : QStringList{});
        // QTRY waits for the simulator to log asynchronously; every row checks that the probe's
        // first command was the product id query.
        QTRY_COMPARE(sim->commandLog().value(0), QStringLiteral("product id"));
    }

    // Four ports: a path with no device, one held open by the test, one already listed by the
    // caller, and a free one.
    void probeSkipsPortsThatCannotBeUsedAndThoseListedAlready()
    {
        auto busy = startSim(QStringLiteral("127.0.0.46"), {}, QStringLiteral("busy"));
        auto listed = startSim(QStringLiteral("127.0.0.47"), {}, QStringLiteral("listed"));
        auto free = startSim(QStringLiteral("127.0.0.40"), {}, QStringLiteral("free"));
        QVERIFY(busy && listed && free);
        // The holder keeps the busy pty open for the rest of the test, so the finder cannot open
        // it and skips it.
        vantorix::SerialConnection holder(ptyPath("busy"));
        const KelvraDeviceFinder finder = finderFor({"127.0.0.48"}, {{m_dir.filePath("missing"), {}, {}},
                                                                     {ptyPath("busy"), {}, {}},
                                                                     {ptyPath("listed"), {}, {}},
                                                                     {ptyPath("free"), {}, {}}});
        // The already-listed port is kept without being probed and comes first, followed by the
        // free port that passed the probe; the missing and busy ports are dropped.
        QCOMPARE(finder.searchVorkUsb(KelvraDeviceFinder::SMU_PRODUCT_ID, {ptyPath("listed")}),
                 (QStringList{ptyPath("listed"), ptyPath("free")}));
        QVERIFY(busy->commandLog().isEmpty());
        QVERIFY(listed->commandLog().isEmpty());
    }

    void usbPortsOfTheMakerAreReadDirectlyOthersProbedFirst()
    {
        auto ours = startSim(QStringLiteral("127.0.0.40"), {"--board-number", "21"}, QStringLiteral("ours"));
        auto probed = startSim(QStringLiteral("127.0.0.41"), {"--board-number", "22"}, QStringLiteral("probed"));
        QVERIFY(ours && probed);
        const KelvraDeviceFinder finder =
            finderFor({"127.0.0.48"}, {{ptyPath("probed"), {}, {}}, {ptyPath("ours"), kelvraVid, 0x0052}});
        QCOMPARE(finder.findSMUs(), unitsOf({{21, ptyPath("ours")}, {22, ptyPath("probed")}}));
        // The maker's port hears only the serial reads; the other port hears the product id query
        // before them.
        QCOMPARE(ours->commandLog(), (QStringList{"serial", "serial"}));
        QCOMPARE(probed->commandLog(), (QStringList{"product id", "serial", "serial"}));
    }

    // Five candidates that fail in different ways sit beside one good unit; each failure is
    // skipped and only board 3 remains.
    void failingCandidatesAreSkippedAndTheSearchGoesOn()
    {
        // Answers discovery but refuses TCP connections.
        FakeNetworkUnit refusing(QStringLiteral("127.0.0.47"), std::nullopt);
        FakeNetworkUnit notHexadecimal(QStringLiteral("127.0.0.43"), QByteArray("12G4"));
        QVERIFY(refusing.startListening());
        QVERIFY(notHexadecimal.startListening());
        auto junk = startSim(QStringLiteral("127.0.0.44"), {"--junk"}, QStringLiteral("junk"));
        // --drop-after 0 makes the simulator give no reply from the first command on.
        auto dropping = startSim(QStringLiteral("127.0.0.45"), {"--drop-after", "0"});
        auto good = startSim(QStringLiteral("127.0.0.46"), {"--board-number", "3"});
        QVERIFY(junk && dropping && good);
        const KelvraDeviceFinder finder =
            finderFor({"127.0.0.47", "127.0.0.43", "127.0.0.45", "127.0.0.46"}, {{ptyPath("junk"), kelvraVid, 0x0051}});
        QCOMPARE(finder.findSMUs(), unitsOf({{3, "127.0.0.46"}}));
    }

    void nothingToFind()
    {
        // One address where nothing listens, one where the datagram is taken but not answered.
        QUdpSocket quiet;
        // Bound on the test's thread with no readyRead handler, so the datagram is taken but never
        // answered.
        QVERIFY(quiet.bind(QHostAddress(QStringLiteral("127.0.0.47")), 8889));
        const KelvraDeviceFinder finder = finderFor({"127.0.0.48", "127.0.0.47"});
        // Both the network search alone and the full search come back empty.
        QVERIFY(finder.searchSmuNetwork().isEmpty());
        QVERIFY(finder.findSMUs().isEmpty());
    }

    void addressThatCannotBeUsedFindsNothingThere()
    {
        auto sim = startSim(QStringLiteral("127.0.0.40"), {"--board-number", "8"});
        QVERIFY(sim);
        // The unparsable address is skipped and the search goes on to the next one.
        QCOMPARE(finderFor({"not an address", "127.0.0.40"}).searchSmuNetwork(), QStringList{"127.0.0.40"});
    }

    // A missing, empty or damaged value falls back to the defaults: the broadcast address and the
    // default vendor id. A single bad entry in a list discards the whole list.
    void storedSettingsAreReadAndDamagedOnesIgnored_data()
    {
        QTest::addColumn<QVariant>("address");
        QTest::addColumn<QVariant>("vids");
        QTest::addColumn<QStringList>("expectedAddresses");
        QTest::addColumn<QList<int>>("expectedVids");
        const QStringList broadcast{"255.255.255.255"};
        const QList<int> vid{kelvraVid};
        QTest::newRow("nothing stored") << QVariant() << QVariant() << broadcast << vid;
        QTest::newRow("one of each") << QVariant("127.0.0.5") << QVariant("0x1234") << QStringList{"127.0.0.5"}
                                     << QList<int>{0x1234};
        QTest::newRow("lists") << QVariant("127.0.0.5, 127.0.0.6") << QVariant(QStringList{"4660", "0x0403"})
                               << QStringList{"127.0.0.5", "127.0.0.6"} << QList<int>{4660, 0x0403};
        QTest::newRow("not addresses") << QVariant("localhost") << QVariant("0x10000") << broadcast << vid;
        QTest::newRow("short forms") << QVariant("127.1") << QVariant("twelve") << broadcast << vid;
        QTest::newRow("one bad among good") << QVariant("127.0.0.5,300.0.0.1") << QVariant("1,-2") << broadcast << vid;
        QTest::newRow("empty") << QVariant("") << QVariant("") << broadcast << vid;
    }
    void storedSettingsAreReadAndDamagedOnesIgnored()
    {
        QFETCH(QVariant, address);
        QFETCH(QVariant, vids);
        QFETCH(QStringList, expectedAddresses);
        QFETCH(QList<int>, expectedVids);
        // One ini file is shared by all rows; clearing it first keeps a previous row's values from
        // leaking into this one.
        QSettings store(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        store.clear();
        // An invalid QVariant in the row means the key is left out of the store altogether.
        if (address.isValid()) {
            store.setValue(QStringLiteral("KelvraDeviceFinder/discovery_address"), address);
        }
        if (vids.isValid()) {
            store.setValue(QStringLiteral("KelvraDeviceFinder/kelvra_vids"), vids);
        }
        const finder::FinderSettings settings = finder::FinderSettings::read(store);
        QCOMPARE(settings.discovery_addresses, expectedAddresses);
        QCOMPARE(settings.kelvra_vids, expectedVids);
    }
};

// Runs the tests under a QCoreApplication; the moc include is needed because the Q_OBJECT classes
// are declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDeviceFinder)
#include "test_device_finder.moc"
