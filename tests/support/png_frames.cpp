/*
 * Reads a PNG through libpng's simplified API into packed RGB bytes, and measures the share of its
 * pixels that are not black.
 */
#include "tests/support/png_frames.h"

#include <png.h>

bool ReadRGBFrame(const std::string& path, RGBFrame* frame) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on the format, so the format is set before the buffer is sized.
    frame->pixels.assign(PNG_IMAGE_SIZE(image), 0);
    frame->width = static_cast<int>(image.width);
    frame->height = static_cast<int>(image.height);
    // A row stride of 0 means rows are packed at width * 3 bytes.
    return png_image_finish_read(&image, nullptr, frame->pixels.data(), 0, nullptr) != 0;
}

double LitShare(const std::string& path) {
    RGBFrame frame;
    if (!ReadRGBFrame(path, &frame) || frame.pixels.empty()) return -1;
    size_t lit = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) lit += frame.lit(x, y);
    // For example, a 640x360 frame with 23040 lit pixels gives 0.1.
    return static_cast<double>(lit) / (static_cast<size_t>(frame.width) * frame.height);
}
