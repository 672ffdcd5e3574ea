// frame_hash FILE.png ...        prints each picture's pixel hash and name
// frame_hash --diff A.png B.png  prints the largest channel difference and how
//                                many pixels differ (exit 0 when none do)
// The hash is FNV-1a (64 bits) of the decoded RGB bytes, top row first, so it
// names the pixels whatever the PNG encoder made of them.
#include <png.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"

namespace {

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

bool Read(const char* path, Picture* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        Log(LogLevel::Error, "%s: %s", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture->width = image.width;
    picture->height = image.height;
    picture->rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr)) {
        Log(LogLevel::Error, "%s: %s", path, image.message);
        return false;
    }
    return true;
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

int Diff(const char* a, const char* b) {
    Picture p, q;
    if (!Read(a, &p) || !Read(b, &q)) return 2;
    if (p.width != q.width || p.height != q.height) {
        std::printf("sizes differ: %ux%u against %ux%u\n", p.width, p.height, q.width, q.height);
        return 1;
    }
    int largest = 0;
    size_t pixels = 0;
    for (size_t i = 0; i < p.rgb.size(); i += 3) {
        int here = 0;
        for (size_t c = i; c < i + 3; ++c) here = std::max(here, std::abs(int(p.rgb[c]) - int(q.rgb[c])));
        largest = std::max(largest, here);
        if (here) ++pixels;
    }
    std::printf("largest difference %d/255, %zu pixels differ\n", largest, pixels);
    return pixels ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    SetLogProgramName("frame_hash");
    if (argc == 4 && std::strcmp(argv[1], "--diff") == 0) return Diff(argv[2], argv[3]);
    if (argc < 2 || argv[1][0] == '-') {
        Log(LogLevel::Error, "usage: frame_hash FILE.png ... | frame_hash --diff A.png B.png");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        Picture picture;
        if (!Read(argv[i], &picture)) {
            status = 1;
            continue;
        }
        std::printf("%016" PRIx64 "  %s\n", Fnv1a(picture.rgb), argv[i]);
    }
    return status;
}
