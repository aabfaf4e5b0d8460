/*
 * Checks that parseCommandLine turns quillon-cli argument lists into the right alternative of the
 * Invocation variant (MeasureOptions, IvOptions, SetOptions, HelpRequest or VersionRequest), with
 * each value converted and checked, and that it refuses bad lists with a UsageError whose message
 * is compared word for word. Each slot parses a literal list and reads one alternative with
 * std::get, so a wrong alternative throws std::bad_variant_access and fails that case. The
 * data-driven slots get their rows from the matching _data slot through QFETCH, and one row is one
 * run. Nothing beyond the parser is exercised.
 */
#include "cli/CliFailures.h"
#include "cli/CommandLine.h"

#include <QTest>

using namespace cli;

// QtTest runs each private slot as one test function, in the order declared; a slot named with the
// _data suffix only supplies the rows of the slot of the same name without it.
class TestCliArguments : public QObject {
    Q_OBJECT

private slots:
    void measureTakesChannelsCountAndSettings()
    {
        // The channel list mixes spaces after commas with a repeated smu1, and the expected
        // {"smu1", "vsense2"} shows that items are trimmed, a duplicate is dropped and first-seen
        // order is kept.
        const Invocation invocation = parseCommandLine(
            {"measure", "127.0.0.1", "--channels", "smu1, vsense2,smu1", "--count", "25", "--output", "run.txt",
             "--smu1-voltage", "-0.5", "--smu1-range", "3", "--smu1-ilimit", "2e-3", "--vsense2-osr", "9"});
        // std::get throws if the parser produced any alternative but MeasureOptions, which fails
        // the case before any comparison.
        const auto& options = std::get<MeasureOptions>(invocation);
        QCOMPARE(options.addresses, QStringList{"127.0.0.1"});
        QCOMPARE(options.channels, (QStringList{"smu1", "vsense2"}));
        // Every option that is not given stays an empty optional: duration, and below SMU 1's osr
        // and v_limit.
        QCOMPARE(options.count, std::optional<long long>(25));
        QVERIFY(!options.duration);
        QCOMPARE(options.output.path, QStringLiteral("run.txt"));
        // The format follows the --output name's extension when no --format is given: "run.txt"
        // gives Text.
        QVERIFY(options.output.format == TableTarget::Format::Text);
        // smu and vsense_osr are indexed from zero, so smu[0] holds the --smu1-* options and
        // vsense_osr[1] holds --vsense2-osr.
        QCOMPARE(options.smu[0].voltage, std::optional<double>(-0.5));
        QCOMPARE(options.smu[0].i_range, std::optional<int>(3));
        QCOMPARE(options.smu[0].i_limit, std::optional<double>(0.002));
        QVERIFY(!options.smu[0].osr && !options.smu[0].v_limit);
        QCOMPARE(options.vsense_osr[1], std::optional<int>(9));
    }

    void measureDefaultsToSmuOneOnStandardOutput()
    {
        // --format alone sets the table format while the output stays standard output, since no
        // --output names a file.
        const auto options = std::get<MeasureOptions>(parseCommandLine({"measure", "COM7", "--format", "txt"}));
        QCOMPARE(options.channels, QStringList{"smu1"});
        QVERIFY(!options.count && !options.duration);
        QVERIFY(!options.output.toFile());
        QVERIFY(options.output.format == TableTarget::Format::Text);
    }

    void measureTakesSeveralUnits()
    {
        // Every word after the command up to the first option is an address, kept in the order
        // given.
        const auto options = std::get<MeasureOptions>(parseCommandLine({"measure", "127.0.0.1", "127.0.0.2"}));
        QCOMPARE(options.addresses, (QStringList{"127.0.0.1", "127.0.0.2"}));
    }

    void ivTakesEverySweepSetting()
    {
        // "--step -0.25" and "--secondary -0.5" show that a negative number after an option is
        // read as its value, not as another option; --hysteresis is a flag that takes no value.
        const auto options = std::get<IvOptions>(parseCommandLine(
            {"iv",           "192.168.1.40", "--source", "2",       "--range", "0",        "--osr",    "7",
             "--start",      "-1",           "--end",    "1",       "--step",  "-0.25",    "--settle", "0.5",
             "--hysteresis", "--secondary",  "-0.5",     "--label", "Cell A",  "--output", "curve.csv"}));
        const models::IVCurveSettings& settings = options.settings;
        QCOMPARE(settings.voltage_source, 2);
        QCOMPARE(settings.current_range, 0);
        QCOMPARE(settings.osr, 7);
        QCOMPARE(settings.start_voltage, -1.0);
        QCOMPARE(settings.end_voltage, 1.0);
        QCOMPARE(settings.step_voltage, -0.25);
        QCOMPARE(settings.settle_time, 0.5);
        QVERIFY(settings.hysteresis);
        QCOMPARE(settings.secondary_voltage, -0.5);
        QCOMPARE(settings.plot_label, QStringLiteral("Cell A"));
        // "curve.csv" gives Csv, while "run.CSV" in the refusal rows is refused, so the extension
        // is matched case-sensitively.
        QVERIFY(options.output.format == TableTarget::Format::Csv);
    }

    void ivDefaultsAreTheIvTabsDefaults()
    {
        // These values are what an iv run gets when it names only the address; a change to a
        // default must change this list too.
        const auto settings = std::get<IvOptions>(parseCommandLine({"iv", "127.0.0.1"})).settings;
        QCOMPARE(settings.voltage_source, 1);
        QCOMPARE(settings.current_range, 0);
        QCOMPARE(settings.osr, 5);
        QCOMPARE(settings.start_voltage, 0.0);
        QCOMPARE(settings.end_voltage, 1.0);
        QCOMPARE(settings.step_voltage, 0.01);
        QCOMPARE(settings.settle_time, 0.0);
        QVERIFY(!settings.hysteresis);
        QCOMPARE(settings.secondary_voltage, 0.0);
        QVERIFY(settings.plot_label.isEmpty());
    }

    void setReadsTypedValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QVariant>("value");

        // Each row gives CHANNEL SETTING VALUE, and the expected QVariant fixes the type the value
        // must arrive as: a double for a voltage, an int for a range, a bool for a switch.
        QTest::newRow("negative voltage") << QStringList{"smu1", "voltage", "-0.5"} << QVariant(-0.5);
        QTest::newRow("range") << QStringList{"SMU2", "range", "5"} << QVariant(5);
        // "Yes" and "off" are read as booleans, so switch words are matched without regard to
        // case.
        QTest::newRow("switch as yes") << QStringList{"vsense1", "enabled", "Yes"} << QVariant(true);
        QTest::newRow("leds off") << QStringList{"unit", "leds", "off"} << QVariant(false);
    }

    void setReadsTypedValues()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QVariant, value);
        const auto options = std::get<SetOptions>(parseCommandLine(QStringList{"set", "COM3"} + arguments));
        QCOMPARE(options.channel, arguments.at(0).toLower());
        QVariant parsed;
        // options.value is a std::variant; the generic lambda wraps whichever alternative it
        // holds, so one comparison covers every row's type.
        std::visit([&parsed](auto given) { parsed = QVariant::fromValue(given); }, options.value);
        QCOMPARE(parsed, value);
    }

    // Ranges by their full scale in any usual spelling; a bare whole number is the old code.
    void rangesAndSamplingRatesAreQuantities_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("code");

        // The codes run from the largest full scale down: 200 mA is 1, 20 mA is 2, 2 mA is 3, 200
        // uA is 4 and 20 uA is 5, so "0.02" and "20 mA" both give 2.
        QTest::newRow("milliamperes") << "--smu1-range"
                                      << "20mA" << 2;
        QTest::newRow("spaced unit") << "--smu1-range"
                                     << "20 mA" << 2;
        QTest::newRow("amperes") << "--smu1-range"
                                 << "0.02" << 2;
        QTest::newRow("amperes with unit") << "--smu1-range"
                                           << "0.2A" << 1;
        QTest::newRow("2 mA") << "--smu1-range"
                              << "2mA" << 3;
        QTest::newRow("2000 uA") << "--smu1-range"
                                 << "2000uA" << 3;
        // Both the micro sign U+00B5 and the Greek small mu U+03BC are taken as the micro prefix.
        QTest::newRow("micro sign") << "--smu1-range" << QStringLiteral("200\u00B5A") << 4;
        QTest::newRow("greek mu") << "--smu1-range" << QStringLiteral("200 \u03BCA") << 4;
        QTest::newRow("exponent") << "--smu1-range"
                                  << "2e-5" << 5;
        QTest::newRow("decimal of 20 uA") << "--smu1-range"
                                          << "0.00002" << 5;
        // 150 mA maps to code 1, the same code as 200 mA.
        QTest::newRow("older firmware's largest") << "--smu1-range"
                                                  << "150mA" << 1;
        QTest::newRow("code") << "--smu1-range"
                              << "3" << 3;
        // Sampling codes double the samples per reading from 128 at code 1: samples = 64 × 2^code,
        // so 4096 = 64 × 2^6 gives 6.
        QTest::newRow("samples") << "--smu1-osr"
                                 << "4096" << 6;
        QTest::newRow("fewest samples") << "--smu1-osr"
                                        << "128" << 1;
        QTest::newRow("sampling code") << "--smu1-osr"
                                       << "9" << 9;
    }

    void rangesAndSamplingRatesAreQuantities()
    {
        QFETCH(QString, option);
        QFETCH(QString, given);
        QFETCH(int, code);
        const auto measure = std::get<MeasureOptions>(parseCommandLine({"measure", "COM3", option, given}));
        // The option's suffix picks the field: "--smu1-range" checks i_range, "--smu1-osr" checks
        // osr.
        const bool range = option.endsWith(QLatin1String("range"));
        QCOMPARE(range ? measure.smu[0].i_range : measure.smu[0].osr, std::optional<int>(code));

        // The same spelling is then given to set, as a setting word without dashes, and to iv as
        // --range or --osr; each command must reach the same code.
        const QString setting = range ? QStringLiteral("range") : QStringLiteral("osr");
        const auto set = std::get<SetOptions>(parseCommandLine({"set", "COM3", "smu2", setting, given}));
        // std::get<int> also requires that set stores a range or osr as an int alternative, not a
        // double.
        QCOMPARE(std::get<int>(set.value), code);
        const auto iv = std::get<IvOptions>(parseCommandLine({"iv", "COM3", "--" + setting, given}));
        QCOMPARE(range ? iv.settings.current_range : iv.settings.osr, code);
    }

    void automaticRangingIsAutoOrZero()
    {
        // Automatic ranging is spelled auto in either case or as code 0, and only iv's --range
        // takes it; the refusal rows show measure and set refuse both.
        for (const char* given : {"auto", "AUTO", "0"}) {
            const auto iv = std::get<IvOptions>(parseCommandLine({"iv", "COM3", "--range", given}));
            QCOMPARE(iv.settings.current_range, 0);
        }
        // A Vsense channel's osr uses the same table: 256 samples is code 2.
        const auto vsense = std::get<MeasureOptions>(
            parseCommandLine({"measure", "COM3", "--channels", "vsense1", "--vsense1-osr", "256"}));
        QCOMPARE(vsense.vsense_osr[0], std::optional<int>(2));
    }

    void helpAndVersionAreRequests()
    {
        QVERIFY(std::holds_alternative<HelpRequest>(parseCommandLine({"--help"})));
        QVERIFY(std::holds_alternative<VersionRequest>(parseCommandLine({"--version"})));
        // Help is requested both before any command and after one; the iv text must list its
        // options and the exit codes section.
        const auto help = std::get<HelpRequest>(parseCommandLine({"iv", "--help"}));
        QVERIFY(help.text.contains(QLatin1String("--hysteresis")));
        QVERIFY(help.text.contains(QLatin1String("Exit codes:")));
        QVERIFY(std::holds_alternative<HelpRequest>(parseCommandLine({"set", "--help"})));
    }

    void mistakesAreRefusedWithAClearMessage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        // Every message is compared in full, so any change of wording in the parser must be made
        // in these rows too.
        QTest::newRow("nothing") << QStringList{} << "no command given; try 'quillon-cli --help'";
        QTest::newRow("unknown command") << QStringList{"sweep"} << "unknown command 'sweep'; try 'quillon-cli --help'";
        QTest::newRow("missing address") << QStringList{"info"} << "info: the unit's ADDRESS is missing";
        for (const char* command : {"info", "set", "measure", "iv"}) {
            // The address "  " is only spaces and is reported as empty, so addresses are trimmed
            // before the check; set gets the rest of its words so that the address is its only
            // fault.
            QStringList arguments{QLatin1String(command), QStringLiteral("  ")};
            if (arguments.first() == QLatin1String("set")) {
                arguments << QStringLiteral("unit") << QStringLiteral("fan") << QStringLiteral("on");
            }
            QTest::addRow("blank address for %s", command)
                << arguments << QStringLiteral("%1: the unit's ADDRESS is empty").arg(QLatin1String(command));
        }
        QTest::newRow("unknown option") << QStringList{"measure", "COM3", "--speed", "2"}
                                        << "measure: Unknown option 'speed'.";
        // The repeat is found although another address stands between the two COM3 entries.
        QTest::newRow("one unit twice") << QStringList{"measure", "COM3", "127.0.0.1", "COM3"}
                                        << "measure: the unit at COM3 is given twice";
        QTest::newRow("zero count") << QStringList{"measure", "COM3", "--count", "0"}
                                    << "--count takes a whole number of at least 1, not '0'";
        QTest::newRow("count and duration") << QStringList{"measure", "COM3", "--count", "3", "--duration", "1"}
                                            << "give --count or --duration, not both";
        QTest::newRow("unknown channel") << QStringList{"measure", "COM3", "--channels", "smu1,smu3"}
                                         << "--channels takes smu1, smu2, vsense1 and vsense2 separated by commas, not "
                                            "'smu3'";
        QTest::newRow("setting of a channel left off") << QStringList{"measure", "COM3", "--smu2-voltage", "1"}
                                                       << "--smu2-voltage is given, but smu2 is not among --channels";
        QTest::newRow("output of another type")
            << QStringList{"measure", "COM3", "--output", "run.CSV"}
            << "--output: Invalid file type: .CSV. The name must end in .csv or .txt.";
        // iv's message offers auto and codes 0 to 5, while the measure rows below offer codes 1 to
        // 5 and no auto.
        QTest::newRow("range out of the table")
            << QStringList{"iv", "COM3", "--range", "6"}
            << "--range takes auto or a current range's full scale: 200mA, 20mA, 2mA, 200uA or 20uA (in A: 0.2, "
               "0.02, 0.002, 0.0002 or 2e-05), or its code 0 to 5; not '6'";
        QTest::newRow("no range has that full scale")
            << QStringList{"measure", "COM3", "--smu1-range", "1mA"}
            << "--smu1-range takes a current range's full scale: 200mA, 20mA, 2mA, 200uA or 20uA (in A: 0.2, "
               "0.02, 0.002, 0.0002 or 2e-05), or its code 1 to 5; not '1mA'";
        // A point makes it a current: 1.0 A is no range, though 1 is the code of 200 mA.
        QTest::newRow("a current is not a code")
            << QStringList{"measure", "COM3", "--smu1-range", "1.0"}
            << "--smu1-range takes a current range's full scale: 200mA, 20mA, 2mA, 200uA or 20uA (in A: 0.2, "
               "0.02, 0.002, 0.0002 or 2e-05), or its code 1 to 5; not '1.0'";
        QTest::newRow("automatic ranging where there is none")
            << QStringList{"measure", "COM3", "--smu1-range", "auto"}
            << "--smu1-range takes a current range's full scale: 200mA, 20mA, 2mA, 200uA or 20uA (in A: 0.2, "
               "0.02, 0.002, 0.0002 or 2e-05), or its code 1 to 5; not 'auto'";
        QTest::newRow("samples no code stands for")
            << QStringList{"iv", "COM3", "--osr", "1000"}
            << "--osr takes the samples per reading: 128, 256, 512, 1024, 2048, 4096, 8192, 16384 or 32768 (or "
               "their codes 1 to 9); not '1000'";
        QTest::newRow("zero step") << QStringList{"iv", "COM3", "--step", "0"}
                                   << "iv: The voltage step must not be zero.";
        QTest::newRow("negative settle") << QStringList{"iv", "COM3", "--settle", "-0.1"}
                                         << "iv: The settle time must be from 0 to 86400 s, not -0.1 s.";
        // The message shows the value as a number, so 1e10 reads 10000000000.0; the secondary row
        // renders 1e308 as 1e+308.
        QTest::newRow("settle of centuries") << QStringList{"iv", "COM3", "--settle", "1e10"}
                                             << "iv: The settle time must be from 0 to 86400 s, not 10000000000.0 s.";
        QTest::newRow("sweep beyond the output")
            << QStringList{"iv", "COM3", "--start", "-100", "--end", "100"}
            << "iv: The start voltage must be from -10.5 V to 10.5 V, not -100.0 V.";
        QTest::newRow("secondary beyond the output")
            << QStringList{"iv", "COM3", "--secondary", "1e308"}
            << "iv: The secondary voltage must be from -10.5 V to 10.5 V, not 1e+308 V.";
        // The measure and set messages quote the value as it was typed, such as '100' or '1e308'.
        QTest::newRow("measure voltage beyond the output") << QStringList{"measure", "COM3", "--smu1-voltage", "100"}
                                                           << "--smu1-voltage takes -10.5 to 10.5 V, not '100'";
        // The current limit's top is 1.125 times the range's full scale: 0.225 A over the 200 mA
        // range, and with --smu1-range 5 (20 uA) it is 2.25e-05 A.
        QTest::newRow("measure current limit beyond every range")
            << QStringList{"measure", "COM3", "--smu1-ilimit", "5"} << "--smu1-ilimit takes 1e-08 to 0.225 A, not '5'";
        QTest::newRow("measure current limit beyond its range")
            << QStringList{"measure", "COM3", "--smu1-range", "5", "--smu1-ilimit", "0.001"}
            << "--smu1-ilimit takes 1e-08 to 2.25e-05 A, not '0.001'";
        QTest::newRow("measure voltage limit beyond the output")
            << QStringList{"measure", "COM3", "--smu1-vlimit", "1e308"}
            << "--smu1-vlimit takes 0 to 10.5 V, not '1e308'";
        QTest::newRow("set voltage beyond the output") << QStringList{"set", "COM3", "smu1", "voltage", "1e308"}
                                                       << "smu1 voltage takes -10.5 to 10.5 V, not '1e308'";
        QTest::newRow("set current limit beyond every range")
            << QStringList{"set", "COM3", "smu2", "ilimit", "1"} << "smu2 ilimit takes 1e-08 to 0.225 A, not '1'";
        QTest::newRow("not a number") << QStringList{"iv", "COM3", "--end", "one"} << "--end takes a number, not 'one'";
        // "inf" parses as a floating-point value but is refused with the same message as a word
        // that is no number.
        QTest::newRow("infinite voltage")
            << QStringList{"iv", "COM3", "--end", "inf"} << "--end takes a number, not 'inf'";
        QTest::newRow("set with too few words")
            << QStringList{"set", "COM3", "smu1", "voltage"}
            << "set takes ADDRESS CHANNEL SETTING VALUE; try 'quillon-cli set --help'";
        QTest::newRow("set range out of the table")
            << QStringList{"set", "COM3", "smu1", "range", "0"}
            << "smu1 range takes a current range's full scale: 200mA, 20mA, 2mA, 200uA or 20uA (in A: 0.2, 0.02, "
               "0.002, 0.0002 or 2e-05), or its code 1 to 5; not '0'";
        QTest::newRow("set a vsense voltage") << QStringList{"set", "COM3", "vsense1", "voltage", "1"}
                                              << "vsense1 has no setting 'voltage'; try 'quillon-cli set --help'";
        QTest::newRow("set a negative limit")
            << QStringList{"set", "COM3", "smu1", "ilimit", "-1"} << "smu1 ilimit takes 1e-08 to 0.225 A, not '-1'";
        // set refuses a zero voltage limit with its own message, while measure's vlimit message
        // gives a range of 0 to 10.5 V.
        QTest::newRow("set a zero voltage limit")
            << QStringList{"set", "COM3", "smu1", "vlimit", "0"} << "smu1 vlimit takes a limit above 0, not '0'";
        QTest::newRow("switch neither on nor off")
            << QStringList{"set", "COM3", "unit", "fan", "auto"} << "unit fan takes on or off, not 'auto'";
        // Discovery addresses must be IPv4 literals; a host name is refused.
        QTest::newRow("discovery elsewhere than IPv4") << QStringList{"list", "--discovery-address", "localhost"}
                                                       << "--discovery-address takes IPv4 addresses separated by "
                                                          "commas, not 'localhost'";
    }

    void mistakesAreRefusedWithAClearMessage()
    {
        // QFETCH takes the two columns of the current row by the names given in addColumn.
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        try {
            parseCommandLine(arguments);
            // QFAIL returns from the slot at once, so an accepted command line fails the row.
            QFAIL("the command line was accepted");
        } catch (const UsageError& failure) {
            QCOMPARE(failure.message(), message);
        }
    }
};

// QTEST_GUILESS_MAIN runs the test object under a QCoreApplication, with no GUI; the .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliArguments)
#include "test_cli_arguments.moc"
