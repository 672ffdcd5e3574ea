#pragma once
// Atlases drawn once and kept in the user's cache folder, one file per key (the set, the
// characters, the font and the cell size), so that only the first start with a choice pays
// FreeType for it. A file is written whole under a temporary name and renamed into place;
// one that is short, fails its checksum, answers another key or was drawn with a font file
// that has changed since is not used, and is drawn again.
#include <string>

#include "glyphs/atlas_picture.h"

// The file in `folder` that keeps the atlas of `key`.
std::string AtlasCacheFile(const std::string& folder, const std::string& key);

// The atlas cached for `key`; false when there is none or it cannot be trusted (`why` says
// which, empty when there was simply none).
bool ReadCachedAtlas(const std::string& folder, const std::string& key, AtlasPicture& atlas, std::string& why);

// Keeps the atlas for `key`, making the folder when needed; the oldest atlases past the
// newest kKeptAtlases go, and so do temporaries that killed writers left. False, with the
// reason in `error`, when it cannot be written, or when the folder is one others may write.
constexpr int kKeptAtlases = 8;
bool WriteCachedAtlas(const std::string& folder, const std::string& key, const AtlasPicture& atlas, std::string& error);
