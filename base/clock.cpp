/*
 * The monotonic and wall clocks read replaceable sources, so a caller can substitute stepped or
 * seeded time. Process CPU time and RealSecondsNow always read the system.
 */
#include "base/clock.h"

#include <ctime>

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the absolute clock's origin.
constexpr double kAbsoluteEpoch = 978307200.0;

double RealMonotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

SecondsSource monotonicSource = RealMonotonic;
SecondsSource absoluteSource = nullptr;

}  // namespace

double WallClockSeconds() {
    if (absoluteSource) return absoluteSource();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Realtime seconds are shifted to the 2001 origin, so 978307200 Unix seconds reads as 0.
    return now.tv_sec - kAbsoluteEpoch + now.tv_nsec * 1e-9;
}

double SecondsNow() { return monotonicSource(); }

double RealSecondsNow() { return RealMonotonic(); }

double ProcessCPUSeconds() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return cpu.tv_sec + cpu.tv_nsec * 1e-9;
}

// A null source restores the real monotonic clock, so monotonicSource is never null when
// SecondsNow calls it.
void SetSecondsNowSource(SecondsSource source) { monotonicSource = source ? source : RealMonotonic; }

void SetWallClockSource(SecondsSource source) { absoluteSource = source; }
