#pragma once
// The texture set: every image lump of the resource archive becomes an OpenGL
// texture in the slot of the same index (resources/texture_slots.h names them).
// resources/ may use geometry/, diag/, OpenGL and base/alert.h (where an image
// alert goes); nothing of front/, app/ or a back end.
#include <cstdint>
#include <vector>

#include "resources/mipmap_chain.h"
#include "resources/res_file.h"
#include "resources/texture.h"
#include "resources/texture_slots.h"

// The scene reads the slots before the clock's digits without looking at the count, so a
// loaded set always has at least this many slots; those past the archive's lumps stay empty.
constexpr int32_t kMinTextureSlots = kClockDigitsSlot;

// Replaces *array (destroying the old one with delete[]) by a new array of
// max(lumps, kMinTextureSlots) slots and sets *count to the number of lumps.
// The image lumps below loadNow become textures now, in order, and the load stops
// at the first that fails; the slots from loadNow on are left empty for a
// PictureLoader. A failed Open leaves both untouched. Needs a current OpenGL context.
bool LoadTexturesFromDataFile(const char* path, Texture** array, int32_t* count, int32_t loadNow = INT32_MAX);

// The pictures past the glyph atlas are drawn at every size from a preview pane
// to a 4K screen: they get mipmaps. The atlas is filtered as it always was.
constexpr int32_t kFirstMipmappedSlot = kSmallBannerSlot;

// A picture ready for OpenGL: its RGBA pixels and, when mipmapped, its smaller levels.
struct ReadyPicture {
    MipLevel base;
    bool mipmapped = false;
    std::vector<MipLevel> smaller;  // none for a 1 x 1 picture, mipmapped or not
    PictureInk ink;                 // known when mipmapped
};

// Expands the decoded pixels to RGBA with alpha by alphaMode (1 colour key from the
// first pixel, 2 brightness, else opaque), makes the smaller levels when asked and
// drops the decoded copy. No OpenGL: any thread may do it.
bool PreparePicture(Texture* texture, int alphaMode, bool mipmaps, ReadyPicture* picture);

// Uploads the picture to a new texture name in texture->glName, filtered trilinearly
// when mipmapped. Needs a current OpenGL context.
void UploadPicture(Texture* texture, const ReadyPicture& picture);

// PreparePicture, then UploadPicture.
bool BuildTexture(Texture* texture, int alphaMode, bool mipmaps = false);

// Decodes image lump `index` of the open archive into *texture (the sizes from its
// header stay there when it fails) and prepares it. No OpenGL: the decoder's working
// storage is the calling thread's own.
bool ReadPicture(RESFILE* archive, int32_t index, Texture* texture, ReadyPicture* picture);
