#include "store/preference_store.h"

#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "base/log.h"
#include "base/new_file.h"
#include "base/user_dirs.h"
#include "store/file_lock.h"
#include "base/folder_trust.h"
#include "store/keep_aside.h"
#include "store/key_file_text.h"
#include "store/regular_file.h"
#include "store/save_target.h"

namespace {

using Kind = StoredKind;
using Value = StoredValue;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole text must be the number; anything else (words, trailing junk, out of range) is none.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    text = Trimmed(text);
    Number number{};
    const char* end = text.data() + text.size();
    auto [stop, status] = std::from_chars(text.data(), end, number);
    if (status == std::errc() && stop == end) return number;
    return std::nullopt;
}

std::optional<bool> ParseBool(std::string_view text) {
    text = Trimmed(text);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

// The shortest text that reads back as the same float, with a '.' whatever the locale.
std::string FormatFloat(float value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

PreferenceStore& PreferenceStore::sharedStore(const std::string& name) {
    // By the file's path: a process whose config folder changes (tests do) gets the new file's store.
    static std::map<std::string, std::unique_ptr<PreferenceStore>> stores;
    const std::string path = UserConfigDir() + "/" + name;
    std::unique_ptr<PreferenceStore>& store = stores[path];
    if (!store) store = std::make_unique<PreferenceStore>(path);
    return *store;
}

PreferenceStore::PreferenceStore(std::string path, Access access) : path_(std::move(path)), access_(access) {
    synchronize();
}

PreferenceStore::PreferenceStore(const std::string& folder, const std::string& name)
    : PreferenceStore(folder + "/" + name) {}

const PreferenceStore::Value* PreferenceStore::find(const std::string& key, Kind kind) const {
    for (const auto& entry : values_)
        if (entry.first == key) return entry.second.kind == kind ? &entry.second : nullptr;
    return nullptr;
}

std::optional<std::string> PreferenceStore::getString(const std::string& key) const {
    const Value* value = find(key, Kind::String);
    if (!value) return std::nullopt;
    return value->text;
}

std::optional<bool> PreferenceStore::findBool(const std::string& key) const {
    const Value* value = find(key, Kind::Boolean);
    return value ? ParseBool(value->text) : std::nullopt;
}

std::optional<int32_t> PreferenceStore::findInteger(const std::string& key) const {
    const Value* value = find(key, Kind::Integer);
    return value ? ParseNumber<int32_t>(value->text) : std::nullopt;
}

std::optional<float> PreferenceStore::findFloat(const std::string& key) const {
    const Value* value = find(key, Kind::Float);
    return value ? ParseNumber<float>(value->text) : std::nullopt;
}

bool PreferenceStore::getBool(const std::string& key) const { return findBool(key).value_or(false); }
int32_t PreferenceStore::getInteger(const std::string& key) const { return findInteger(key).value_or(0); }
float PreferenceStore::getFloat(const std::string& key) const { return findFloat(key).value_or(0.0f); }

void PreferenceStore::set(const std::string& key, Value value) {
    if (!KeyFileText::IsKeyName(key)) return;
    PutValue(values_, key, value);
    PutValue(unsaved_, key, std::move(value));
}

void PreferenceStore::setString(const std::string& value, const std::string& key) {
    set(key, Value{Kind::String, value});
}

void PreferenceStore::setBool(bool value, const std::string& key) {
    set(key, Value{Kind::Boolean, value ? "true" : "false"});
}

void PreferenceStore::setInteger(int32_t value, const std::string& key) {
    set(key, Value{Kind::Integer, std::to_string(value)});
}

void PreferenceStore::setFloat(float value, const std::string& key) {
    set(key, Value{Kind::Float, FormatFloat(value)});
}

double PreferenceStore::lockWait() const { return lockBusy_ ? 0.0 : kLockWaitSeconds; }

bool PreferenceStore::fail(const std::string& line) {
    problem_ = line;
    said_.sayLine(LogLevel::Error, line);
    return false;
}

void PreferenceStore::noteLockState(int state) {
    const bool timedOut = static_cast<FileLock::State>(state) == FileLock::State::TimedOut;
    if (timedOut && !lockBusy_) {
        const std::string line =
            "another process holds the preferences lock " + path_ + ".lock; going on with the values read without it";
        said_.sayLine(LogLevel::Warning, line);
    }
    lockBusy_ = timedOut;
}

void PreferenceStore::noteLockRefused(int error) {
    const std::string lock = path_ + ".lock";
    lockRefused_ = (error == ELOOP ? "the preferences lock " + lock + " is a symbolic link, which is not followed"
                                   : "cannot open the preferences lock " + lock + " (" + std::strerror(error) + ")") +
                   "; the preferences are read, but nothing is saved or kept aside this run";
    said_.sayLine(LogLevel::Warning, lockRefused_);
}

std::string PreferenceStore::whyNothingIsSaved() const {
    if (!lockRefused_.empty()) return lockRefused_;
    const std::string folder = FolderOf(path_);
    const std::string why = WhyFolderIsNotWritten(folder);
    if (why.empty()) return "";
    return "the preferences folder " + folder + " " + why +
           "; the preferences are read from it, but nothing is saved or kept aside there";
}

bool PreferenceStore::synchronize() {
    problem_.clear();
    const bool wantsSave = access_ == Access::ReadWrite && !unsaved_.empty();
    if (access_ == Access::ReadWrite) EnsureDirectory(FolderOf(path_));
    // A folder the store may not write in makes it a reader for the run, said once.
    std::string refusal = access_ == Access::ReadWrite ? whyNothingIsSaved() : "";
    if (!refusal.empty()) said_.sayLine(LogLevel::Warning, refusal);
    bool readWrite = access_ == Access::ReadWrite && refusal.empty();
    bool writing = readWrite && wantsSave;
    // Readers share the lock. A read-only store makes no lock file: without one no writer
    // has been here, and a save is a rename, so an unlocked read still sees a whole file.
    FileLock lock(path_ + ".lock", writing ? FileLock::Mode::Exclusive : FileLock::Mode::Shared, readWrite, lockWait());
    if (readWrite && lock.state() == FileLock::State::Failed) {
        noteLockRefused(lock.error());
        refusal = lockRefused_;
        readWrite = writing = false;
    }
    noteLockState(static_cast<int>(lock.state()));
    bool locked = lock.held();
    bool exclusive = writing;

    KeyFileText file;
    bool usable = true;  // the file may be saved over
    auto refuse = [&](const std::string& line) {
        usable = false;
        fail(line);
    };
    for (;;) {
        const FileContents contents = ReadRegularFile(path_, kMostBytes);
        std::string why = contents.why;
        bool keepAside = false;
        switch (contents.outcome) {
            case FileContents::Outcome::Missing: file.parse("", &why); break;
            case FileContents::Outcome::Read: keepAside = !file.parse(contents.bytes, &why); break;
            case FileContents::Outcome::TooLarge:
                // Through a link its bytes were not read, so they could not be copied aside.
                keepAside = !contents.viaLink;
                if (contents.viaLink)
                    refuse("the preferences " + path_ + " are " + why +
                           "; the defaults are used and nothing is saved there");
                break;
            case FileContents::Outcome::NotRegular:
                // A FIFO or a device cannot be moved aside like a file, and a folder is not ours to move.
                refuse("the preferences " + path_ + " are " + why +
                       ", not a file: left as they are, the defaults used, nothing saved there");
                break;
            case FileContents::Outcome::Failed:
                refuse("cannot read the preferences " + path_ + " (" + why + "); they are not saved");
                break;
        }
        if (!keepAside) break;
        if (readWrite && locked && !exclusive) {
            // Moving a file is a write: take the writers' lock and look again.
            exclusive = true;
            locked = lock.change(FileLock::Mode::Exclusive, lockWait());
            noteLockState(static_cast<int>(lock.state()));
            continue;
        }
        if (!readWrite || !locked) {
            refuse("the preferences " + path_ + " cannot be read (" + why + "); the defaults are used");
            break;
        }
        if (IsReadOnly(FollowLinks(path_))) {
            refuse("the preferences " + path_ + " cannot be read (" + why +
                   ") and are read-only: left as they are, the defaults used");
            break;
        }
        std::string failure;
        const std::string kept = KeepAside(path_, ".corrupt", contents.bytes, &failure);
        if (kept.empty()) {
            refuse("the preferences " + path_ + " cannot be read (" + why + ") nor kept aside (" + failure +
                   "); not saving");
        } else {
            Log(LogLevel::Warning, "the preferences %s could not be read (%s); kept as %s, starting afresh",
                path_.c_str(), why.c_str(), kept.c_str());
            // A link stays, and so do the bytes it names: the fresh file replaces them now, or
            // the next synchronize would keep the same bytes aside again.
            writing = writing || contents.viaLink;
        }
        break;
    }

    for (const auto& entry : unsaved_) file.apply(entry.first, entry.second);
    values_ = file.values();
    if (!usable) return false;
    if (!refusal.empty()) return wantsSave ? fail(refusal) : true;
    if (!writing) return true;
    if (!locked) return fail("the preferences lock " + path_ + ".lock is held by another process; not saved");

    const std::string target = FollowLinks(path_);
    if (IsReadOnly(target))
        return fail("the preferences " + target +
                    " are read-only and were not replaced; the settings apply to this run only");
    RemoveLeftoverTemporaries(target);
    const std::string text = file.text();
    FileWriteOptions keepItsMode;
    keepItsMode.keepMode = true;
    if (const FileWrite saved = WriteFileAtomically(target, text.data(), text.size(), keepItsMode); !saved)
        return fail("cannot save the preferences " + target + " (" + saved.why() + ")");
    unsaved_.clear();
    return true;
}

PreferenceStore::KeptAside PreferenceStore::keepAsideIf(const std::string& suffix,
                                                        const std::function<bool(const StoredValues&)>& wanted) {
    KeptAside result;
    if (access_ != Access::ReadWrite) return result;
    const bool refused = !whyNothingIsSaved().empty();
    FileLock lock(path_ + ".lock", FileLock::Mode::Exclusive, !refused, lockWait());
    if (!refused && lock.state() == FileLock::State::Failed) noteLockRefused(lock.error());
    noteLockState(static_cast<int>(lock.state()));
    const FileContents contents = ReadRegularFile(path_, kMostBytes);
    KeyFileText file;
    std::string why;
    if (contents.outcome != FileContents::Outcome::Read || !file.parse(contents.bytes, &why) || !wanted(file.values()))
        return result;
    result.failed = true;
    // The store has said why it writes nothing, once.
    if (!whyNothingIsSaved().empty()) {
        result.why = "nothing is written there this run";
        return result;
    }
    if (!lock.held()) {
        result.why = "another process holds the lock " + path_ + ".lock";
        return result;
    }
    if (IsReadOnly(FollowLinks(path_))) {
        result.why = "they are read-only";
        return result;
    }
    result.path = KeepAside(path_, suffix, contents.bytes, &why);
    if (result.path.empty()) {
        result.why = "they cannot be kept aside: " + why;
        return result;
    }
    result.failed = false;
    values_.clear();
    for (const auto& entry : unsaved_) PutValue(values_, entry.first, entry.second);
    return result;
}
