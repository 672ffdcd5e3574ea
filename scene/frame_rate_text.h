#pragma once
// The frame rate drawn over the scene (-fps, -showfps): frames per second and the
// process's CPU load in the view's bottom-left corner, as XScreenSaver's hacks show
// theirs. A bitmap font of 5 x 7 cells, each cell a square of whole pixels that grows
// with the view's height, so the text is as sharp at 4K as at 720p.
#include <cstdint>
#include <string>

#include "diag/frame_rate.h"

class FrameRateText {
public:
    // The lines shown: "FPS: 59.9" and "Load: 12.3%", "--" for figures not measured yet.
    static std::string Lines(const FrameRateMeter& meter);
    // The pixels of one font cell: 1 below 720 pixels of height, 2 at 720p, 6 at 2160p.
    static int32_t CellPixels(int32_t viewHeight);

    // One drawn frame: now on a real monotonic clock, with the process's CPU seconds then.
    // The text changes only when the meter's span ends, once a second.
    void countFrame(double now, double cpuSeconds);
    // Draws the text over what the view holds, leaving the GL state as it was.
    void draw(int32_t viewWidth, int32_t viewHeight) const;
    const std::string& text() const { return text_; }

private:
    FrameRateMeter meter_;
    std::string text_ = Lines(meter_);
};
