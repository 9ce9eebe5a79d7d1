// The peak memory of the bench process, for the memory bars of the scans.
#pragma once

#ifndef _WIN32
#include <sys/resource.h>
#endif

// The most memory this process has held so far, in KiB (0 where the system does not say).
inline long PeakKiB() {
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return 0;
#endif
}
