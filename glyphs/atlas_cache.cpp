/*
 * Keeps drawn glyph atlases as files named after a hash of their key, each laid out as magic text,
 * a byte-order word, the key, the cell size, the row counts, the font stamps, the message cells,
 * the gray picture and a trailing checksum of everything before it. WriteCachedAtlas builds that
 * layout with Writer, writes it atomically under a hidden temporary name and then prunes the
 * folder. ReadCachedAtlas reads the whole file, checks the checksum first, then walks the same
 * fields in the same order with Reader, bounding every count before it is used. A field added on
 * one side must be added on the other at the same place, or every kept file reads as damaged.
 * FontFileStamp ties a file to the font files it was drawn with, so a changed font makes it stale.
 */
#include "glyphs/atlas_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/folder_trust.h"
#include "base/new_file.h"
#include "base/user_dirs.h"

namespace {

// The reader compares these bytes without the terminating NUL, so a file starts with exactly the
// visible text.
constexpr char kMagic[] = "KORVEL3D GLYPH ATLAS 1\n";
// Stored by memcpy in native order; on a machine of the other byte order it reads back unequal, so
// such a file is refused as damaged rather than misread.
constexpr uint32_t kByteOrder = 0x01020304;  // the cache is this machine's own: native order
// PruneCache counts only names with this prefix and suffix as atlases.
constexpr char kPrefix[] = "atlas-";
constexpr char kSuffix[] = ".cache";
// A hidden temporary: never taken for an atlas, and never one of those counted to go.
constexpr char kTemporaryPrefix[] = ".atlas-";

// 64-bit FNV-1a: each byte is xored into the hash, which is then multiplied; it names files from
// the key and also serves as the trailing checksum.
uint64_t Fnv1a(const uint8_t* data, size_t size, uint64_t hash = 1469598103934665603ull) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

// Appends fields to `out` in native byte order; the order of calls is the file's layout.
class Writer {
public:
    void u32(uint32_t v) { bytes(&v, sizeof v); }
    // A string is stored as a u32 length followed by its bytes, with no terminator.
    void text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes(s.data(), s.size());
    }
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    std::vector<uint8_t> out;
};

// Reads from a vector it does not own, which must outlive it; at_ never passes in_.size(), so
// in_.size() - at_ cannot wrap.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& in) : in_(in) {}
    bool u32(uint32_t& v) { return bytes(&v, sizeof v); }
    // The length is checked against both the caller's limit and the bytes left before anything is
    // copied, so a forged length can neither read past the end nor build a huge string.
    bool text(std::string& s, uint32_t limit) {
        uint32_t n = 0;
        if (!u32(n) || n > limit || n > in_.size() - at_) return false;
        s.assign(reinterpret_cast<const char*>(in_.data() + at_), n);
        at_ += n;
        return true;
    }
    bool bytes(void* p, size_t n) {
        // On failure neither at_ nor `p` is touched.
        if (n > in_.size() - at_) return false;
        std::memcpy(p, in_.data() + at_, n);
        at_ += n;
        return true;
    }
    size_t at() const { return at_; }

private:
    const std::vector<uint8_t>& in_;
    size_t at_ = 0;
};

// The whole file, never through a link, and only a regular file of a sane size.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& why) {
    // O_NOFOLLOW refuses a link as the last name; O_NONBLOCK keeps open from waiting on a FIFO,
    // which fstat then rejects as not regular.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // `why` ends the sentence "the kept glyph atlas FILE is ...".
        why = errno == ENOENT  ? ""
              : errno == ELOOP ? "a symbolic link, which is not followed"
                               : std::string("not readable (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat st;
    // 256 << 20 is 256 MiB; a larger file is refused before the buffer is sized.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (256 << 20);
    if (!ok) why = "not a regular file of a cache's size";
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = read(fd, out.data() + done, out.size() - done);
            // A read cut short by a signal is retried; zero or an error ends the loop, and the
            // short count fails below.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ok = done == out.size();
        if (!ok) why = "cannot be read whole";
    }
    close(fd);
    return ok;
}

// Sixteen zero-padded hex digits plus the terminating NUL fill buf exactly.
std::string Hex64(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// A write takes moments; a temporary this old was left by a saver killed while writing.
constexpr time_t kLeftoverSeconds = 10 * 60;

// Keeps the newest kKeptAtlases and removes the temporaries of killed writes.
void PruneCache(const std::string& folder) {
    // The cutoff is ten minutes before now, so only temporaries older than that are handed over
    // for removal.
    RemoveStaleTemporaries(folder + "/" + kTemporaryPrefix, std::time(nullptr) - kLeftoverSeconds);
    namespace fs = std::filesystem;
    std::vector<std::pair<fs::file_time_type, fs::path>> atlases;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The size test keeps the suffix compare's start from wrapping on a short name; hidden
        // temporaries fail the prefix test because they begin with a dot.
        if (name.rfind(kPrefix, 0) != 0 || name.size() < sizeof kSuffix ||
            name.compare(name.size() - (sizeof kSuffix - 1), std::string::npos, kSuffix) != 0 ||
            !entry.is_regular_file(ec) || entry.is_symlink(ec))
            continue;
        // Errors go into ec and are not reported; pruning is best effort.
        atlases.emplace_back(entry.last_write_time(ec), entry.path());
    }
    if (atlases.size() <= static_cast<size_t>(kKeptAtlases)) return;
    // Newest first, so the entries from index kKeptAtlases on are the oldest: with 11 atlases and
    // 8 kept, the last three go.
    std::sort(atlases.begin(), atlases.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = kKeptAtlases; i < atlases.size(); ++i) fs::remove(atlases[i].second, ec);
}

}  // namespace

// stat follows links, so the stamp describes the file a link points to; the nanoseconds make a
// rewrite within the same second change it.
std::string FontFileStamp(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "";
    return path + "\t" + std::to_string(st.st_size) + "\t" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// Two keys with the same hash share a file name; the key stored inside tells them apart on read.
std::string AtlasCacheFile(const std::string& folder, const std::string& key) {
    return folder + "/" + kPrefix + Hex64(Fnv1a(reinterpret_cast<const uint8_t*>(key.data()), key.size())) + kSuffix;
}

bool ReadCachedAtlas(const std::string& folder, const std::string& key, AtlasPicture& atlas, std::string& why) {
    // `why` stays empty only when ReadWholeFile finds no file, which the caller takes as nothing
    // kept.
    why.clear();
    std::vector<uint8_t> file;
    if (!ReadWholeFile(AtlasCacheFile(folder, key), file, why)) return false;
    // Every later false return reports this unless it sets its own reason.
    why = "damaged";
    if (file.size() < sizeof(uint64_t)) return false;
    const size_t body = file.size() - sizeof(uint64_t);
    uint64_t stored = 0;
    std::memcpy(&stored, file.data() + body, sizeof stored);
    // The checksum covers every byte before it, so a changed byte fails here before any field is
    // parsed.
    if (stored != Fnv1a(file.data(), body)) return false;

    Reader in(file);
    char magic[sizeof kMagic - 1];
    uint32_t order = 0, cell = 0, rows = 0, randomRows = 0, fonts = 0, message = 0;
    std::string storedKey;
    if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 || !in.u32(order) ||
        order != kByteOrder || !in.text(storedKey, 1 << 20))
        return false;
    if (storedKey != key) {
        why = "kept for another choice";
        return false;
    }
    // Bounds come before any allocation: cell 1 to 1024, rows 1 to 4096, random rows at most rows,
    // fonts at most 4096.
    if (!in.u32(cell) || !in.u32(rows) || !in.u32(randomRows) || cell == 0 || cell > 1024 || rows == 0 || rows > 4096 ||
        randomRows == 0 || randomRows > rows || !in.u32(fonts) || fonts > 4096)
        return false;
    AtlasPicture read;
    read.cell = static_cast<int>(cell);
    read.rows = static_cast<int>(rows);
    read.randomRows = static_cast<int>(randomRows);
    for (uint32_t i = 0; i < fonts; ++i) {
        std::string stamp;
        if (!in.text(stamp, 1 << 16)) return false;
        read.fonts.push_back(stamp);
    }
    if (!in.u32(message) || message > 4096) return false;
    for (uint32_t i = 0; i < message; ++i) {
        uint32_t c = 0;
        // Each message cell must index a cell of the picture, below kAtlasColumns × rows.
        if (!in.u32(c) || c >= static_cast<uint32_t>(kAtlasColumns) * rows) return false;
        read.messageCells.push_back(static_cast<int32_t>(c));
    }
    // The picture's size comes from the header, which anyone can write with a valid checksum:
    // it must be exactly what the file holds before anything that size is allocated.
    const uint64_t pictureBytes = uint64_t{kAtlasColumns} * cell * uint64_t{rows} * cell;
    // With cell 32 and rows 4, exactly kAtlasColumns × 4096 bytes must remain before the checksum.
    if (pictureBytes != body - in.at()) return false;
    read.gray.resize(static_cast<size_t>(pictureBytes));
    if (!in.bytes(read.gray.data(), read.gray.size()) || in.at() != body) return false;
    // Stamps are made again from the font files now; a font that changed size or time, or vanished
    // (an empty stamp), fails.
    for (const std::string& stamp : read.fonts) {
        const std::string path = stamp.substr(0, stamp.find('\t'));
        if (FontFileStamp(path) != stamp) {
            why = "drawn with a font file that has changed since";
            return false;
        }
    }
    // The caller's atlas is assigned only on full success, so a failed read leaves it as it was.
    atlas = std::move(read);
    why.clear();
    return true;
}

bool WriteCachedAtlas(const std::string& folder, const std::string& key, const AtlasPicture& atlas,
                      std::string& error) {
    if (!EnsureDirectory(folder)) {
        error = "cannot make the folder " + folder;
        return false;
    }
    // A folder others may write is refused before anything is built or written.
    if (const std::string why = WhyFolderIsNotWritten(folder); !why.empty()) {
        error = "the folder " + folder + " " + why;
        return false;
    }
    Writer out;
    out.bytes(kMagic, sizeof kMagic - 1);
    out.u32(kByteOrder);
    out.text(key);
    out.u32(static_cast<uint32_t>(atlas.cell));
    out.u32(static_cast<uint32_t>(atlas.rows));
    out.u32(static_cast<uint32_t>(atlas.randomRows));
    out.u32(static_cast<uint32_t>(atlas.fonts.size()));
    for (const std::string& stamp : atlas.fonts) out.text(stamp);
    out.u32(static_cast<uint32_t>(atlas.messageCells.size()));
    for (int32_t c : atlas.messageCells) out.u32(static_cast<uint32_t>(c));
    out.bytes(atlas.gray.data(), atlas.gray.size());
    // The checksum of all bytes so far goes last, as the trailer the reader checks first.
    const uint64_t sum = Fnv1a(out.out.data(), out.out.size());
    out.bytes(&sum, sizeof sum);

    const std::string target = AtlasCacheFile(folder, key);
    FileWriteOptions hidden;
    hidden.temporaryPrefix = folder + "/" + kTemporaryPrefix;
    // The hidden prefix keeps the temporary out of PruneCache's count and lets stale ones be found
    // by that prefix.
    const FileWrite written = WriteFileAtomically(target, out.out.data(), out.out.size(), hidden);
    if (!written) {
        // A failure at the Creating step is blamed on the folder, any later one on the target
        // file.
        error = (written.step == FileWrite::Step::Creating ? "cannot write in " + folder : "cannot write " + target) +
                ": " + written.why();
        return false;
    }
    // Pruning runs only after a successful write, when the new file is the newest and so is kept.
    PruneCache(folder);
    return true;
}
