#pragma once
// --seed in the modes that draw in real time: the wall clock (whose whole
// seconds seed the random draws) and the clock overlay's time start at the
// seed and run on with the monotonic clock, so the same seed starts the same
// picture in a window, full screen or in XScreenSaver's window.
void StartClocksAtSeed(unsigned seed);
