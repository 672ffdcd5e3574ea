#include "resources/picture_loader.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <utility>

PictureLoader::PictureLoader(std::string path, std::vector<int32_t> slots) : path_(std::move(path)) {
    for (int32_t slot : slots) pictures_[slot];
}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) thread_.join();
}

void PictureLoader::begin() {
    if (thread_.joinable()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    // The thread takes no signal: a termination request, or the store's wake-up, reaches
    // the drawing thread, whose waits it is meant to interrupt.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        thread_ = std::thread(&PictureLoader::run, this);
        pthread_setname_np(thread_.native_handle(), kThreadName);  // as top -H and debuggers show it
    } catch (const std::system_error&) {
        stopping_ = true;  // no thread to be had: finish() decodes what is drawn
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void PictureLoader::run() {
    RESFILE archive;
    const bool opened = archive.Open(path_.c_str());
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto& [slot, picture] : pictures_) {
        if (stopping_) return;
        if (picture.stage != Stage::Waiting) continue;
        picture.stage = Stage::Decoding;
        Picture decoded;
        lock.unlock();
        if (opened) decode(&archive, slot, &decoded);
        lock.lock();
        decoded.stage = Stage::Decoded;
        picture = std::move(decoded);
        decoded_.notify_all();
    }
}

void PictureLoader::decode(RESFILE* archive, int32_t slot, Picture* picture) const {
    AlertHold hold(&picture->alerts);
    if (slot >= int32_t(archive->HEADER.NUMLUMPS) || archive->LUMPS[slot].LUMPTYPE != 1) return;
    Texture decoded;
    picture->ok = ReadPicture(archive, slot, &decoded, &picture->ready);
    picture->width = decoded.width;
    picture->height = decoded.height;
    picture->bitsPerPixel = decoded.bitsPerPixel;
    picture->format = decoded.format;
}

void PictureLoader::upload(int32_t slot, Picture* picture, Texture* textures) {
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
        picture.stage = Stage::Decoding;
        lock.unlock();
        Picture decoded;
        RESFILE archive;
        if (archive.Open(path_.c_str())) decode(&archive, slot, &decoded);
        upload(slot, &decoded, textures);
        lock.lock();
        picture.stage = Stage::Uploaded;
        lock.unlock();
        return;
    }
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
