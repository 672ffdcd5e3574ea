/*
 * Moves each slot's picture through Waiting, Decoding, Decoded and Uploaded under mutex_: run() on
 * the loader's thread decodes waiting slots in map order, while uploadFinished() and finish() on
 * the drawing thread take decoded ones and upload them. Whoever moves a slot out of Waiting, or
 * takes a Decoded one, sets its next stage before unlocking, so each picture is decoded once and
 * uploaded once. Decoding runs with the lock released, and finish() waits on decoded_ for a slot
 * the thread is on.
 */
#include "resources/picture_loader.h"

#include <utility>

#include "resources/quiet_thread.h"

PictureLoader::PictureLoader(std::string path, std::vector<int32_t> slots) : path_(std::move(path)) {
    // Inserts a Waiting entry per slot, and a repeated slot stays one entry; no entry is added
    // later, so run()'s iterator stays valid while it is unlocked.
    for (int32_t slot : slots) pictures_[slot];
}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // run() checks this before each picture, so the join waits for at most the one being
        // decoded.
        stopping_ = true;
    }
    if (thread_.joinable()) thread_.join();
}

void PictureLoader::begin() {
    // A second call finds the thread and returns; after a failed start, stopping_ keeps later
    // calls from trying again.
    if (thread_.joinable()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    try {
        thread_ = StartQuietThread(kThreadName, [this] { run(); });
    } catch (...) {
        stopping_ = true;  // no thread to be had: finish() decodes what is drawn
    }
}

void PictureLoader::run() {
    RESFILE archive;
    const bool opened = archive.Open(path_.c_str());
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto& [slot, picture] : pictures_) {
        if (stopping_) return;
        if (picture.stage != Stage::Waiting) continue;
        // Set before unlocking, so finish() waits for this slot instead of decoding it a second
        // time.
        picture.stage = Stage::Decoding;
        lock.unlock();
        Picture decoded;
        decode(opened ? &archive : nullptr, slot, &decoded);
        lock.lock();
        decoded.stage = Stage::Decoded;
        picture = std::move(decoded);
        decoded_.notify_all();
    }
}

void PictureLoader::decode(RESFILE* archive, int32_t slot, Picture* picture) {
    AlertHold hold(&picture->alerts);
    try {
        if (!archive) {
            // Said once: every later picture of a file gone meanwhile is missing alike.
            std::lock_guard<std::mutex> lock(saidMutex_);
            if (!saidArchiveMissing_)
                ShowCriticalAlert("ERROR", "The resource archive " + path_ +
                                               " can no longer be read: the overlay's pictures are left out");
            saidArchiveMissing_ = true;
            return;
        }
        // An index out of range, or a lump that is no TGA image, leaves ok false: the upload then
        // sets only the zero sizes.
        if (slot < 0 || slot >= int32_t(archive->HEADER.NUMLUMPS) || archive->LUMPS[slot].LUMPTYPE != 1) return;
        Texture decoded;
        picture->ok = ReadPicture(archive, slot, &decoded, &picture->ready);
        picture->width = decoded.width;
        picture->height = decoded.height;
        picture->bitsPerPixel = decoded.bitsPerPixel;
        picture->format = decoded.format;
    } catch (...) {
        picture->ok = false;  // out of memory on the way: no picture, and nobody waits for ever
        picture->ready = ReadyPicture();
    }
}

void PictureLoader::upload(int32_t slot, Picture* picture, Texture* textures) {
    // Alerts held while decoding on the thread are shown here, on the drawing thread.
    for (const HeldAlert& alert : picture->alerts) ShowCriticalAlert(alert.title, alert.text);
    Texture& texture = textures[slot];
    texture.width = picture->width;
    texture.height = picture->height;
    texture.bitsPerPixel = picture->bitsPerPixel;
    texture.format = picture->format;
    if (picture->ok) UploadPicture(&texture, picture->ready);
    *picture = Picture();
    picture->stage = Stage::Uploaded;
}

void PictureLoader::uploadFinished(Texture* textures) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto& [slot, picture] : pictures_) {
        if (picture.stage != Stage::Decoded) continue;
        Picture taken = std::move(picture);
        // Set before unlocking, so a later finish() for this slot returns at once.
        picture.stage = Stage::Uploaded;
        lock.unlock();
        upload(slot, &taken, textures);
        return;
    }
}

void PictureLoader::finish(int32_t slot, Texture* textures) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto found = pictures_.find(slot);
    if (found == pictures_.end() || found->second.stage == Stage::Uploaded) return;
    Picture& picture = found->second;
    if (picture.stage == Stage::Waiting) {
        // Taken here: the thread passes it by, and an alert shown during the upload that
        // draws a frame finds it done rather than waiting for it.
        picture.stage = Stage::Uploaded;
        lock.unlock();
        Picture decoded;
        RESFILE archive;
        decode(archive.Open(path_.c_str()) ? &archive : nullptr, slot, &decoded);
        upload(slot, &decoded, textures);
        return;
    }
    // For a slot in Decoding this waits until run() stores its picture; for one already Decoded it
    // returns at once.
    decoded_.wait(lock, [&] { return picture.stage == Stage::Decoded; });
    Picture taken = std::move(picture);
    picture.stage = Stage::Uploaded;
    lock.unlock();
    upload(slot, &taken, textures);
}

bool PictureLoader::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : pictures_)
        if (entry.second.stage != Stage::Uploaded) return true;
    return false;
}
