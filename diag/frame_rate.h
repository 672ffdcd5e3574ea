#pragma once
// Frame-rate counters. The process-wide one: the caller advances fCount once per
// drawn frame and calls CalcFrameRate with the current time in seconds. And
// FrameRateMeter, one per view: its frames and the process's CPU load, for the
// figures a view draws over its scene.
#include <cstdint>

extern int32_t fCount;
// Frames per second over the last completed span.
extern double frameRate;
// When frameRate was last computed, and fCount at that moment.
extern double lastcountTime;
extern int32_t lastcountFrame;

// Recomputes frameRate once more than a quarter second has passed since the
// last computation (and not during the first quarter second).
void CalcFrameRate(double now);

// The rule both counters keep: once now is more than interval past *spanStart, *rate
// becomes the frames counted since *spanFrames over that span, and a new span starts
// at now with frames. False, changing nothing, while the span is shorter.
bool EndSpan(int64_t frames, double now, double interval, double* spanStart, int64_t* spanFrames, double* rate);

class FrameRateMeter {
public:
    // The figures change once a span, so that drawn numbers stay readable.
    explicit FrameRateMeter(double span = 1.0) : span_(span) {}

    // One drawn frame at now (monotonic seconds), when the process had used cpuSeconds.
    // True when a span ended and the figures are new.
    bool countFrame(double now, double cpuSeconds);

    // False until the first span has ended: there are no figures yet.
    bool measured() const { return measured_; }
    // Frames per second over the last span.
    double framesPerSecond() const { return framesPerSecond_; }
    // The process's CPU seconds per wall second over the last span (1 is one core kept busy).
    double load() const { return load_; }

private:
    double span_;
    int64_t frames_ = 0;
    double spanStart_ = 0;
    int64_t spanFrames_ = 0;
    double spanCpu_ = 0;
    bool measured_ = false;
    double framesPerSecond_ = 0;
    double load_ = 0;
};
