#pragma once
// The archive's later pictures, decoded on a thread of their own while the saver
// already draws: start-up waits only for what its first frame shows, and no frame
// waits for a picture it does not show. Uploads stay on the drawing thread.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/alert.h"
#include "resources/texture.h"
#include "resources/texture_set.h"

class PictureLoader {
public:
    static constexpr const char* kThreadName = "korvel3d-pics";

    // The lumps `slots` of the archive at path wait for their pictures (a lump that is
    // no image gives none); nothing is read before begin() or finish().
    PictureLoader(std::string path, std::vector<int32_t> slots);
    // Stops the thread once the picture it is on is decoded.
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Starts decoding the waiting slots in order on the loader's thread; later calls
    // do nothing. Without a thread (none could be made) finish() decodes each.
    void begin();
    // Uploads into textures at most one picture the thread has finished, and never
    // waits: one a frame keeps every frame short. Needs the current OpenGL context.
    void uploadFinished(Texture* textures);
    // Makes sure textures[slot] has its picture: uploads it, first waiting for the
    // thread if it is decoding it, or decoding it here if the thread has not come to it.
    void finish(int32_t slot, Texture* textures);
    // Whether some slot still waits for its picture to be uploaded.
    bool waiting() const;

private:
    enum class Stage { Waiting, Decoding, Decoded, Uploaded };
    struct Picture {
        Stage stage = Stage::Waiting;
        uint32_t width = 0, height = 0, bitsPerPixel = 0, format = 0;  // from its header, kept when it fails
        ReadyPicture ready;
        bool ok = false;
        std::vector<HeldAlert> alerts;  // raised while decoding, shown at the upload
    };

    void run();
    // Decodes the slot's lump into *picture; a null archive is one that could not be opened.
    void decode(RESFILE* archive, int32_t slot, Picture* picture);
    static void upload(int32_t slot, Picture* picture, Texture* textures);

    const std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable decoded_;
    std::map<int32_t, Picture> pictures_;  // by slot, in the order they are decoded
    bool stopping_ = false;
    std::mutex saidMutex_;
    bool saidArchiveMissing_ = false;
    std::thread thread_;
};
