#pragma once

#include <cstdio>
#include <cstdlib>

// The machine's load average over the last minute, as uptime shows it; negative where the
// system does not say. Benchmarks print it before and after their run, so that every
// figure carries the load it was taken under.
inline double loadAverage()
{
    double load[1] = {-1.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// Prints "load average 1.23 (when)" on its own line.
inline void printLoadAverage(const char* when)
{
    std::printf("load average %.2f (%s)\n", loadAverage(), when);
    std::fflush(stdout);
}
