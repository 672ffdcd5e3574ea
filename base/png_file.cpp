#include "base/png_file.h"

#include <png.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/new_file.h"

bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return fail("image size does not match its pixels");

    // A new file renamed over the name: whatever is at the name, a symbolic link planted in a
    // shared folder too, is replaced and never written through.
    std::string temporary;
    const int fd = CreateTemporaryFile(path + ".tmp.", 0666, &temporary);
    if (fd < 0) return fail(std::strerror(errno));
    FILE* stream = fdopen(fd, "wb");
    if (!stream) {
        const std::string why = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return fail(why);
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(stream, std::fclose);
    // A half-written file is worse than none: remove it on failure.
    auto discard = [&](const std::string& why) {
        file.reset();
        unlink(temporary.c_str());
        return fail(why);
    };

    // A frame on screen has no transparency: the alpha left in the framebuffer is dropped.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, o = 0; i < rgba.size(); i += 4, o += 3) {
        rgb[o] = rgba[i];
        rgb[o + 1] = rgba[i + 1];
        rgb[o + 2] = rgba[i + 2];
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr)) return discard(image.message);
    if (std::fclose(file.release()) != 0) return discard(std::strerror(errno));
    if (rename(temporary.c_str(), path.c_str()) != 0) return discard(std::strerror(errno));
    return true;
}
