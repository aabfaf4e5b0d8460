/*
 * Builds the command-line help and the version text as strings from raw literals. Every command's
 * help gets the shared exit-code table appended after it. The texts for set, measure and iv end in
 * a %1 that withQuantities fills with the explanation of RANGE and SAMPLES, so that explanation
 * sits between the options and the exit codes. Each public function takes nothing and returns a
 * new string for the caller to print.
 */
#include "cli/HelpTexts.h"

#include "util/AppInfo.h"

namespace cli::help {

namespace {

// Shared by every command's help. The raw string opens with a newline, and each command's text
// ends with one, so a blank line separates the two. The 130, 143 and 129 entries are the values
// exitCodeForSignal returns for SIGINT, SIGTERM and SIGHUP. This text has no % sign, so a later
// arg() on the joined string cannot touch it.
const char* const exitCodes = R"HELP(
Exit codes:
  0    success
  1    unexpected failure of the program (the log holds the details)
  2    bad command line: unknown command or option, a value out of range, an output
       name that ends neither in .csv nor in .txt
  3    the unit could not be reached, went away, or answered nothing usable
  4    the output file could not be written
  5    measure: a channel tripped its limit and was switched off
  130  interrupted by Ctrl+C (143: terminated, 129: hung up, the terminal closed); the
       channels were switched off first
)HELP";

// How ranges and sampling rates are written, for the commands that take them. A bare whole
// number stays the code it was before quantities were taken, so that existing scripts
// keep working; anything else is a quantity.
const char* const quantities = R"HELP(
RANGE is the full scale of a current range: 200mA, 20mA, 2mA (also 2000uA), 200uA or
20uA, with or without a space before the unit, or the same in amperes: 0.2, 0.02,
0.002, 0.0002, 2e-5. The largest range is 150mA on firmware before 2.4.0; 150mA and
200mA both name it. A bare whole number is the range's code as earlier versions took
it: 1 (200mA) to 5 (20uA), and 0 for automatic ranging where that is offered; so 1 is
the 200mA range, while 1mA or 0.001 is refused as no range's full scale.

SAMPLES is the number of samples averaged into a reading, as the window's Sampling Rate
list shows it: 128, 256, 512, 1024, 2048, 4096, 8192, 16384 or 32768. The codes 1 to 9
of earlier versions are still taken (1 = 128 to 9 = 32768).
)HELP";

// Appends only and leaves any %1 in the command's text in place, so that withQuantities can still
// fill it. general, list and info have no placeholder and use this directly.
QString withExitCodes(const char* text)
{
    return QString::fromUtf8(text) + QString::fromUtf8(exitCodes);
}

// A command's help with the ranges and sampling rates explained, then the exit codes.
QString withQuantities(const char* text)
{
    // arg() runs after the exit codes are appended. QString::arg replaces the lowest-numbered %N,
    // and neither the exit codes nor the quantities contain one, so only the command's own %1 is
    // replaced. That %1 is the last line of each command's text, so the order comes out as
    // options, then RANGE and SAMPLES, then exit codes. A text given here without a %1 would come
    // out without the quantities.
    return withExitCodes(text).arg(QString::fromUtf8(quantities));
}

}  // namespace

// The text printed for the program as a whole. It lists the commands and explains ADDRESS once;
// each command's own help gives its options. It has no %1, because no top-level option takes a
// range or a sampling rate.
QString general()
{
    return withExitCodes(R"HELP(Usage: quillon-cli COMMAND [OPTIONS]

Operates the Kelvra two-channel source-measure unit without the graphical program: for
automation in the lab and for headless runs.

Commands:
  list                                 find units on USB and on the network
  info ADDRESS                         versions, board type and every setting of a unit
  set ADDRESS CHANNEL SETTING VALUE    change one setting
  measure ADDRESS...                   switch channels on and record their readings
  iv ADDRESS                           sweep an SMU channel's voltage, record the IV curve

ADDRESS is a serial port (COM3, /dev/ttyACM0) or a network address (192.168.1.40), as
'quillon-cli list' shows it in parentheses. A serial port reached through a path outside
/dev (a link to it) is given as --serial PATH in place of ADDRESS.
Run 'quillon-cli COMMAND --help' for the options of a command.

Options:
  -h, --help       show this help
  --version        show the program's version
)HELP");
}

// The line format shown here, serial number then the address in parentheses, is the form the
// general help points to when it says an ADDRESS is written as list shows it. The environment
// variable is an alternative to --discovery-address.
QString list()
{
    return withExitCodes(R"HELP(Usage: quillon-cli list [OPTIONS]

Finds the units reachable from this computer and prints one line per unit:
R4417-{board number} ({address}).

Options:
  --discovery-address A[,B...]   send the network search to these IPv4 addresses instead
                                 of the broadcast (also: QUILLON_DISCOVERY_ADDRESS)
  --network-only                 do not probe serial ports
  -h, --help                     show this help
)HELP");
}

// info takes no options beyond the address, so its text is short and carries no quantities.
QString info()
{
    return withExitCodes(R"HELP(Usage: quillon-cli info ADDRESS

Prints the unit's serial number (R4417-{board number}, as 'list' and the window name it),
versions, MAC address, board type, unit switches and the settings of every channel, one
"name: value" line each.
)HELP");
}

// The table's VALUE column gives the full-scale and samples-per-reading forms. The trailing %1
// adds the RANGE and SAMPLES rules, including the bare-number codes from earlier versions, so the
// table need not repeat them.
QString set()
{
    return withQuantities(R"HELP(Usage: quillon-cli set ADDRESS CHANNEL SETTING VALUE

Changes one setting of the unit.

  CHANNEL            SETTING    VALUE
  smu1, smu2         enabled    on or off
                     voltage    volts
                     range      current range by its full scale: 200mA, 20mA, 2mA,
                                200uA or 20uA (see RANGE below); the current limit
                                goes to the range's full scale
                     osr        sampling rate, samples per reading: 128, 256, 512,
                                1024, 2048, 4096, 8192, 16384 or 32768
                     vlimit     voltage limit, volts (above 0)
                     ilimit     current limit, amperes (above 0)
  vsense1, vsense2   enabled    on or off
                     osr        samples per reading, as for smu1 and smu2
  unit               fan        on (automatic) or off
                     leds       on or off: the channel indicator LEDs
                     shutter    on or off: the shutter output

Switches also take true/false, yes/no and 1/0. SMU 2 and Vsense 2 are not fitted on a
half board.
%1)HELP");
}

// The longest help. The first paragraph covers one unit and the second covers several ADDRESSes
// run in parallel, including how a combined row takes its timestamp from the pass's earliest
// sample. The %1 after the options adds RANGE and SAMPLES, which --smuN-range and --smuN-osr refer
// to.
QString measure()
{
    return withQuantities(R"HELP(Usage: quillon-cli measure ADDRESS [ADDRESS...] [OPTIONS]

Switches the given channels on with the given settings (what is not given stays as the
unit has it), measures all channels that are on as fast as the unit answers, and writes
one row per sample: Timestamp, Elapsed (s), SMU 1 Voltage (V), SMU 1 Current (A),
SMU 2 Voltage (V), SMU 2 Current (A), Vsense 1 Voltage (V), Vsense 2 Voltage (V), Status.
The timestamp is ISO 8601 local time with milliseconds and the UTC offset
(2026-12-17T21:17:09.123+01:00), the elapsed time counts seconds from the start of the
run, a channel that was not measured is an empty cell, and Status names a channel whose
limit tripped in that sample. Beside FILE goes FILE.json, the run's context: the
program, the unit's serial number, versions and address, start and end, and every
channel's settings. At the end, and on Ctrl+C, every channel is switched off. Without
--count or --duration it runs until Ctrl+C, or until no channel is left on.

Several ADDRESSes measure several units side by side, each with the same channels and
settings and a measurement loop of its own, in parallel: a row holds one pass of every
unit, its Timestamp and Elapsed (s) those of the pass's earliest sample, and each unit's
six readings under its serial number (R4417-1234 SMU 1 Voltage (V), ...). FILE.json
holds every unit's context. A failure, a tripped limit or Ctrl+C on any unit switches
every unit off, and the message names the unit.

Options:
  --channels LIST        channels to switch on, separated by commas:
                         smu1, smu2, vsense1, vsense2 (default: smu1)
  --count N              stop after N samples
  --duration S           stop after S seconds
  --output FILE          write to FILE, comma-separated for .csv, tab-separated for
                         .txt; each sample is in the file as soon as it is measured
  --format csv|txt       the form of standard output without --output (default csv)
  --no-context           do not write FILE.json beside FILE
  --smuN-voltage V       output voltage of SMU N (N = 1 or 2), volts
  --smuN-range R         current range of SMU N by its full scale (see RANGE below;
                         sets the current limit to the full scale unless
                         --smuN-ilimit is given)
  --smuN-osr S           sampling rate of SMU N, samples per reading (see SAMPLES)
  --smuN-vlimit V        voltage limit of SMU N, volts
  --smuN-ilimit A        current limit of SMU N, amperes
  --vsenseN-osr S        sampling rate of Vsense N, samples per reading
  -h, --help             show this help
%1)HELP");
}

// The defaults listed here (source 1, osr 2048, start 0, end 1, step 0.01) describe what parseIv
// leaves in place when an option is absent. parseIv starts from a default IVCurveSettings and
// overwrites only the values that were given.
QString iv()
{
    return withQuantities(R"HELP(Usage: quillon-cli iv ADDRESS [OPTIONS]

Sweeps the output voltage of one SMU channel from --start to --end, measuring voltage
and current at every point, and writes the curve: two columns headed
"LABEL Voltage (V)" and "LABEL Current (A)" ("Measurement 1" without --label).
With --secondary-start, --secondary-end and --secondary-step the other channel steps
through its own list and the sweep repeats at each of its voltages: a family of curves,
one block of columns each, labelled "LABEL (SMU 2 = 0.500 V)" after the channel that held
the voltage ("Measurement N (SMU 2 = ...)" without --label). --secondary-current also measures the other channel at every point and
adds the columns "LABEL Secondary Voltage (V)" and "LABEL Secondary Current (A)".
--layout long writes one row per point instead: Curve, Label, Secondary Voltage (V),
Voltage (V), Current (A) and, when recorded, Secondary Current (A). Beside FILE goes
FILE.json, the run's context: the program, the unit, start and end, the whole sweep plan
and each curve's label and secondary voltage. Progress goes to standard error.
Afterwards, on Ctrl+C and after a failure, both SMU channels are switched off and set to
0 V. A stopped sweep writes the points measured.

Options:
  --source 1|2           the SMU channel that sweeps (default 1)
  --range R              auto (the default) for automatic ranging, or a fixed current
                         range by its full scale (see RANGE below)
  --osr S                sampling rate, samples per reading (default 2048; see SAMPLES)
  --start V              first voltage (default 0)
  --end V                last voltage (default 1)
  --step V               voltage step; its sign does not matter (default 0.01)
  --settle S             seconds to wait at each point before measuring (default 0)
  --hysteresis           sweep back from the end to the start as well
  --secondary V          hold the other SMU channel at V volts (default 0: unused)
  --secondary-start V    step the other channel from V volts, one sweep per step
  --secondary-end V      ... to V volts
  --secondary-step V     ... by V volts; its sign does not matter
  --secondary-current    record the other channel's current too
  --label TEXT           the curve's label
  --output FILE          write to FILE (.csv or .txt) instead of standard output
  --format csv|txt       the form of standard output without --output (default csv)
  --layout iv|long       iv: the IV tab's columns, which the window loads (default);
                         long: one row per point
  --no-context           do not write FILE.json beside FILE
  -h, --help             show this help
%1)HELP");
}

// The version constant is wrapped as Latin-1 text and put after the program name, with one space
// between them. No exit codes are appended here, unlike the help texts.
QString version()
{
    return QStringLiteral("quillon-cli %1").arg(QLatin1String(util::AppInfo::VERSION));
}

}  // namespace cli::help
