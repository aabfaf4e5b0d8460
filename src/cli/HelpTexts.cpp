#include "cli/HelpTexts.h"

#include "util/AppInfo.h"

namespace cli::help {

namespace {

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

QString withExitCodes(const char* text)
{
    return QString::fromUtf8(text) + QString::fromUtf8(exitCodes);
}

}  // namespace

QString general()
{
    return withExitCodes(R"HELP(Usage: quillon-cli COMMAND [OPTIONS]

Operates the Kelvra two-channel source-measure unit without the graphical program: for
automation in the lab and for headless runs.

Commands:
  list                                 find units on USB and on the network
  info ADDRESS                         versions, board type and every setting of a unit
  set ADDRESS CHANNEL SETTING VALUE    change one setting
  measure ADDRESS                      switch channels on and record their readings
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

QString info()
{
    return withExitCodes(R"HELP(Usage: quillon-cli info ADDRESS

Prints the unit's serial number (R4417-{board number}, as 'list' and the window name it),
versions, MAC address, board type, unit switches and the settings of every channel, one
"name: value" line each.
)HELP");
}

QString set()
{
    return withExitCodes(R"HELP(Usage: quillon-cli set ADDRESS CHANNEL SETTING VALUE

Changes one setting of the unit.

  CHANNEL            SETTING    VALUE
  smu1, smu2         enabled    on or off
                     voltage    volts
                     range      current range, 1 (200 mA) to 5 (20 uA); the current
                                limit goes to the range's full scale
                     osr        oversampling rate, 1 (128 samples) to 9 (32768)
                     vlimit     voltage limit, volts (above 0)
                     ilimit     current limit, amperes (above 0)
  vsense1, vsense2   enabled    on or off
                     osr        1 to 9
  unit               fan        on (automatic) or off
                     leds       on or off: the channel indicator LEDs
                     shutter    on or off: the shutter output

Switches also take true/false, yes/no and 1/0. SMU 2 and Vsense 2 are not fitted on a
half board.
)HELP");
}

QString measure()
{
    return withExitCodes(R"HELP(Usage: quillon-cli measure ADDRESS [OPTIONS]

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
  --smuN-range R         current range of SMU N, 1 to 5 (sets the current limit to
                         the range's full scale unless --smuN-ilimit is given)
  --smuN-osr O           oversampling rate of SMU N, 1 to 9
  --smuN-vlimit V        voltage limit of SMU N, volts
  --smuN-ilimit A        current limit of SMU N, amperes
  --vsenseN-osr O        oversampling rate of Vsense N, 1 to 9
  -h, --help             show this help
)HELP");
}

QString iv()
{
    return withExitCodes(R"HELP(Usage: quillon-cli iv ADDRESS [OPTIONS]

Sweeps the output voltage of one SMU channel from --start to --end, measuring voltage
and current at every point, and writes the curve: two columns headed
"LABEL Voltage (V)" and "LABEL Current (A)" ("Measurement 1" without --label).
With --secondary-start, --secondary-end and --secondary-step the other channel steps
through its own list and the sweep repeats at each of its voltages: a family of curves,
one block of columns each, labelled "LABEL (V2 = 0.500 V)" ("Measurement N (V2 = ...)"
without --label). --secondary-current also measures the other channel at every point and
adds the columns "LABEL Secondary Voltage (V)" and "LABEL Secondary Current (A)".
--layout long writes one row per point instead: Curve, Label, Secondary Voltage (V),
Voltage (V), Current (A) and, when recorded, Secondary Current (A). Beside FILE goes
FILE.json, the run's context: the program, the unit, start and end, the whole sweep plan
and each curve's label and secondary voltage. Progress goes to standard error.
Afterwards, on Ctrl+C and after a failure, both SMU channels are switched off and set to
0 V. A stopped sweep writes the points measured.

Options:
  --source 1|2           the SMU channel that sweeps (default 1)
  --range R              current range 1 to 5, or 0 for automatic ranging (default 0)
  --osr O                oversampling rate 1 to 9 (default 5)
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
)HELP");
}

QString version()
{
    return QStringLiteral("quillon-cli %1").arg(QLatin1String(util::AppInfo::VERSION));
}

}  // namespace cli::help
