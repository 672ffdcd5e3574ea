/*
 * Turns decoded TGA records into OpenGL textures in two stages. PreparePicture expands the pixels
 * to RGBA, frees the decoded copy and can build mip levels and ink without touching OpenGL.
 * UploadPicture then creates a texture name and uploads every level. BuildTexture runs both
 * stages. ReadPicture decodes one archive lump and prepares it, and LoadTexturesFromDataFile fills
 * a fresh slot array from the archive's image lumps.
 */
#include "resources/texture_set.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "resources/tga_loader.h"

namespace {

// Mode 1 makes a pixel transparent only when its RGB exactly matches the key. Mode 2 uses the
// brightest channel, so (10, 200, 40) gets alpha 200.
uint8_t AlphaFor(int alphaMode, const uint8_t* rgb, const uint8_t* key) {
    switch (alphaMode) {
        case 1: return (rgb[0] == key[0] && rgb[1] == key[1] && rgb[2] == key[2]) ? 0 : 255;
        case 2: return std::max({rgb[0], rgb[1], rgb[2]});
        default: return 255;
    }
}

// Internal format 4 asks for four components, matching the RGBA bytes of every level.
void Upload(GLint level, const MipLevel& pixels) {
    glTexImage2D(GL_TEXTURE_2D, level, 4, GLsizei(pixels.width), GLsizei(pixels.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.rgba.data());
}

}  // namespace

bool PreparePicture(Texture* texture, int alphaMode, bool mipmaps, ReadyPicture* picture) {
    if (texture == nullptr || texture->pixels == nullptr) return false;  // nothing decoded

    // The key is copied now because the decoded pixels are freed once the expansion is done.
    const uint8_t key[3] = {texture->pixels[0], texture->pixels[1], texture->pixels[2]};
    // Sizing in size_t keeps width times height from wrapping at 32 bits.
    const size_t count = size_t(texture->width) * texture->height;
    MipLevel& base = picture->base;
    try {
        base.rgba.resize(count * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    base.width = int(texture->width);
    base.height = int(texture->height);

    // A 32-bit image is read 4 bytes a pixel; its alpha, like a 24-bit
    // image's, comes from the alpha mode.
    const size_t stride = texture->bitsPerPixel == 32 ? 4 : 3;
    // With stride 4, a 32-bit source alpha byte is skipped: pixel 2 reads source bytes 8 to 10 and
    // writes target bytes 8 to 11.
    for (size_t p = 0; p < count; ++p) {
        const uint8_t* source = texture->pixels + stride * p;
        uint8_t* target = base.rgba.data() + 4 * p;
        target[0] = source[0];
        target[1] = source[1];
        target[2] = source[2];
        target[3] = AlphaFor(alphaMode, source, key);
    }
    // A failure at the resize above keeps the decoded copy. A failure in the mip stage below finds
    // it already freed, so trying again needs a new decode.
    std::free(texture->pixels);
    texture->pixels = nullptr;

    picture->mipmapped = mipmaps;
    try {
        picture->smaller = mipmaps ? MipmapChain(base.rgba.data(), base.width, base.height) : std::vector<MipLevel>();
        if (mipmaps) picture->ink = PictureInk(base, picture->smaller);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void UploadPicture(Texture* texture, const ReadyPicture& picture) {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture->glName = name;
    texture->ink = picture.ink;
    glBindTexture(GL_TEXTURE_2D, name);
    // The filter first: with it the driver allocates every level at the first upload.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, picture.mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // The base goes to level 0 and smaller[i] to level i + 1.
    Upload(0, picture.base);
    for (size_t level = 0; level < picture.smaller.size(); ++level) Upload(GLint(level + 1), picture.smaller[level]);
}

bool BuildTexture(Texture* texture, int alphaMode, bool mipmaps) {
    ReadyPicture picture;
    if (!PreparePicture(texture, alphaMode, mipmaps, &picture)) return false;
    UploadPicture(texture, picture);
    return true;
}

bool ReadPicture(RESFILE* archive, int32_t index, Texture* texture, ReadyPicture* picture) {
    // The lump is decoded only if the seek succeeds. Slots from kFirstMipmappedSlot on are
    // mipmapped, so the glyph atlas is not.
    return archive->SeekLump(index) && LoadTGA2(texture, &archive->STREAM) &&
           PreparePicture(texture, archive->LUMPS[index].ALPHAMODE, index >= kFirstMipmappedSlot, picture);
}

bool LoadTexturesFromDataFile(const char* path, Texture** array, int32_t* count, int32_t loadNow) {
    RESFILE reader;
    if (!reader.Open(path)) return false;  // the reader closes as it goes out of scope

    // Open has checked that the directory fits in a file under 2^31 bytes,
    // so the count is far below INT32_MAX.
    *count = static_cast<int32_t>(reader.HEADER.NUMLUMPS);

    // With 3 lumps this gives max(3, 6) = 6 slots, and slots 3 to 5 stay empty.
    const int32_t slots = std::max(*count, kMinTextureSlots);
    Texture* textures = new (std::nothrow) Texture[slots];
    if (!textures) {
        reader.Close();
        return false;
    }
    // The old array is deleted only once the new one exists.
    delete[] * array;
    *array = textures;

    for (int32_t i = 0; i < std::min(*count, loadNow); ++i) {
        // Lumps of any other type leave their slots empty.
        if (reader.LUMPS[i].LUMPTYPE != 1) continue;
        ReadyPicture picture;
        // On failure the new array stays in *array, with the earlier slots already uploaded.
        if (!ReadPicture(&reader, i, &textures[i], &picture)) {
            reader.Close();
            return false;
        }
        UploadPicture(&textures[i], picture);
    }
    reader.Close();
    return true;
}
