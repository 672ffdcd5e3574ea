#include "diag/frame_rate.h"

int32_t fCount = 0;
double frameRate = 0.0;
double lastcountTime = 0.0;
int32_t lastcountFrame = 0;

bool EndSpan(int64_t frames, double now, double interval, double* spanStart, int64_t* spanFrames, double* rate) {
    if (now <= *spanStart + interval) return false;
    // The divisor exceeds the interval, so it is never zero.
    *rate = static_cast<double>(frames - *spanFrames) / (now - *spanStart);
    *spanFrames = frames;
    *spanStart = now;
    return true;
}

void CalcFrameRate(double now) {
    // Shorter spans give a jumpy rate.
    const double interval = 0.25;
    if (now < interval) return;
    int64_t counted = lastcountFrame;
    if (EndSpan(fCount, now, interval, &lastcountTime, &counted, &frameRate))
        lastcountFrame = static_cast<int32_t>(counted);
}

bool FrameRateMeter::countFrame(double now, double cpuSeconds) {
    ++frames_;
    // The first frame starts the first span: the frames after it fall within.
    if (frames_ == 1) {
        spanStart_ = now;
        spanFrames_ = frames_;
        spanCpu_ = cpuSeconds;
        return false;
    }
    const double start = spanStart_;
    if (!EndSpan(frames_, now, span_, &spanStart_, &spanFrames_, &framesPerSecond_)) return false;
    load_ = (cpuSeconds - spanCpu_) / (now - start);
    spanCpu_ = cpuSeconds;
    measured_ = true;
    return true;
}
