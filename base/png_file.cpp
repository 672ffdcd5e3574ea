#include "base/png_file.h"

#include <png.h>

#include "base/new_file.h"

bool WritePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return fail("image size does not match its pixels");

    // A frame on screen has no transparency: the alpha left in the framebuffer is dropped.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, o = 0; i < rgba.size(); i += 4, o += 3) {
        rgb[o] = rgba[i];
        rgb[o + 1] = rgba[i + 1];
        rgb[o + 2] = rgba[i + 2];
    }

    // Encoded in memory, then written whole: a new file renamed over the name, so that
    // whatever is at the name, a symbolic link planted in a shared folder too, is replaced and
    // never written through, and a failed or cut-short write leaves no half frame.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);  // the most it can take: encoded once
    std::vector<uint8_t> png(size);
    const bool encoded = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    if (!encoded) return fail(image.message);
    FileWriteOptions readable;
    readable.mode = 0666;
    const FileWrite written = WriteFileAtomically(path, png.data(), size, readable);
    return written ? true : fail(written.why());
}
