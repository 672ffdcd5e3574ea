#include "app/seeded_clocks.h"

#include "base/clock.h"
#include "scene/clock.h"

namespace {

// Set once, before any view exists; read by the clock sources below.
struct SeededStart {
    double wall = 0;
    double monotonic = 0;
};

SeededStart& Start() {
    static SeededStart start;
    return start;
}

double SeededWall() { return Start().wall + (SecondsNow() - Start().monotonic); }
std::time_t SeededCalendar() { return static_cast<std::time_t>(SeededWall()); }

}  // namespace

void StartClocksAtSeed(unsigned seed) {
    Start() = {static_cast<double>(seed), SecondsNow()};
    SetWallClockSource(SeededWall);
    SetClockTimeSource(SeededCalendar);
}
