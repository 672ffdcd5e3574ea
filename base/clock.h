#pragma once
// Clocks of seconds. Frame times come from a monotonic clock, so setting the
// wall clock back cannot run the scene backwards; the random seed comes from
// the wall clock's whole seconds.

// Wall-clock seconds since 2001-01-01 (the seed is taken from its whole seconds).
double WallClockSeconds();

// Seconds of a monotonic clock, for measuring intervals and frame times.
double SecondsNow();

// The real monotonic clock, never replaced: what the machine takes, even in a run whose
// frame times are stepped.
double RealSecondsNow();

// The process's CPU seconds (every thread, the renderer's included).
double ProcessCPUSeconds();

// Replaces the monotonic clock (headless rendering steps it by exact frame
// times; tests step it by hand). nullptr restores the real clock.
using SecondsSource = double (*)();
void SetSecondsNowSource(SecondsSource source);

// Replaces the wall clock (a headless run given a seed fixes it, so that the
// seed taken from its whole seconds is the one asked for). nullptr restores it.
void SetWallClockSource(SecondsSource source);
