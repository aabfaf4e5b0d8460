#!/usr/bin/env python3
"""measure() in a Python loop against the same loop in C++ (bench_measure_loop), over
loopback TCP to the same simulated unit in the same run, alternating so that both see the
same machine load. Prints each run's exchange rate, the medians and their ratio.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_python_measure.py [BUILD_DIR] [--rounds N] [--runs N]

The simulated unit listens on 127.0.0.229; to run beside a test suite that might use the
same address, run it in a network namespace of its own (`unshare -n`, loopback brought up).
"""

import argparse
import os
import pathlib
import re
import statistics
import subprocess
import sys
import time

ADDRESS = "127.0.0.229"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=pathlib.Path(__file__).resolve().parents[1] / "build")
    parser.add_argument("--rounds", type=int, default=3000)
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    print(f"load average {os.getloadavg()[0]:.2f} (before)")
    build = pathlib.Path(options.build).resolve()
    sys.path.insert(0, str(build / "python"))
    import quillon

    sim = subprocess.Popen(
        [str(build / "quillon-sim"), "--address", ADDRESS, "--no-noise"], stdout=subprocess.PIPE, text=True
    )
    try:
        if f"quillon-sim ready {ADDRESS}" not in sim.stdout.readline():
            sys.exit("quillon-sim did not start")
        with quillon.open(ADDRESS) as unit:
            unit.smu1.voltage = 1.0
            unit.smu1.enabled = True
            measure = unit.smu1.measure
            python_rates, cpp_rates = [], []
            for run in range(options.runs):
                output = subprocess.run(
                    [str(build / "bench_measure_loop"), "--address", ADDRESS, "--rounds", str(options.rounds)],
                    check=True, capture_output=True, text=True,
                ).stdout
                cpp_rates.append(float(re.match(r"([\d.]+) exchanges/s", output).group(1)))
                start = time.perf_counter()
                for _ in range(options.rounds):
                    measure()
                python_rates.append(options.rounds / (time.perf_counter() - start))
                print(f"run {run + 1}: C++ {cpp_rates[-1]:8.1f}/s   Python {python_rates[-1]:8.1f}/s")
    finally:
        sim.terminate()
        sim.wait()
    cpp, python = statistics.median(cpp_rates), statistics.median(python_rates)
    print(f"median: C++ {cpp:.1f} exchanges/s, Python {python:.1f} exchanges/s: {100 * python / cpp:.1f} %")
    print(f"load average {os.getloadavg()[0]:.2f} (after)")


if __name__ == "__main__":
    main()
