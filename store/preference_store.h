#pragma once
// The preference store: typed values in one hand-editable key file per module, shared by every
// view of a process and merged between processes (one per monitor). The concern is keeping what
// a user set: reads never wait long nor read more than a small file, saves are atomic and go
// through a symbolic link, and a file the store cannot use is kept aside, never lost. Built on
// GLib's key files and POSIX files only; the folder's other files are its parts
// (file_lock, regular_file, save_target, keep_aside, key_file_text).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/log_once.h"
#include "store/stored_value.h"

class PreferenceStore {
public:
    // ReadOnly: reads the file as it is and changes nothing in its folder (no folder, lock
    // file, kept copy or save is ever made), for runs that only look at the preferences.
    enum class Access { ReadWrite, ReadOnly };

    // A file larger than this is no preference file.
    static constexpr size_t kMostBytes = 1 << 20;
    // How long a lock held by another process may delay this one.
    static constexpr double kLockWaitSeconds = 1.0;

    // The one store of the module for this whole process: the file named `name` in UserConfigDir()
    // (one store per file, should the folder change).
    static PreferenceStore& sharedStore(const std::string& name);

    // An independent store over the file at `path` (as another process would open it).
    explicit PreferenceStore(std::string path, Access access = Access::ReadWrite);
    PreferenceStore(const std::string& folder, const std::string& name);
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Nothing when the key is absent or holds a value of another kind.
    std::optional<std::string> getString(const std::string& key) const;
    // An absent key, a value of another kind or an unreadable value gives false, 0 or 0.0.
    bool getBool(const std::string& key) const;
    int32_t getInteger(const std::string& key) const;
    float getFloat(const std::string& key) const;
    // The same, but nothing where the getters above give false, 0 or 0.0 for want of a value.
    std::optional<bool> findBool(const std::string& key) const;
    std::optional<int32_t> findInteger(const std::string& key) const;
    std::optional<float> findFloat(const std::string& key) const;
    // True when the store holds no value at all.
    bool empty() const { return values_.empty(); }

    // Writes take effect in this store at once and reach the file at the next synchronize.
    // A key that a key file cannot hold (empty, '=', brackets, line breaks, outer blanks) is ignored.
    void setString(const std::string& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(int32_t value, const std::string& key);
    void setFloat(float value, const std::string& key);

    // Reads what other processes saved (under a shared lock), lays the values written here
    // since the last call on top and, when there are any, saves the result atomically under
    // an exclusive lock; keeps the result as this store's contents. A file that cannot be
    // parsed, or is over kMostBytes, is kept aside as <file>.corrupt (numbered, never
    // replacing an earlier one) and the store starts afresh (through a link, the fresh file is
    // saved at once, so the same bytes are kept once); a FIFO, device or folder at the path is
    // left alone and never saved over; a read-only file is neither replaced nor moved aside.
    // In a folder of another user's, one others may write or one that cannot be written, or
    // when the lock file cannot be used (a symbolic link there is never followed), the store
    // only reads for the rest of the run and says so once. False when the file could not be
    // read or saved (problem() says why, and stderr once); the unsaved values are then kept
    // for the next call.
    bool synchronize();

    // Under the writers' lock, reads the file again and, when `wanted` holds for what it holds,
    // keeps it aside as <file><suffix> (numbered as above) so that the store can start afresh.
    // The store then holds only its unsaved writes. A read-only file, or one where the store
    // only reads, is not kept aside.
    struct KeptAside {
        bool failed = false;  // wanted, but it could not be kept aside: the file must not be saved over
        std::string path;     // where it went; "" when it was not wanted
        std::string why;      // when it failed, why, for the caller's one line (the store says nothing)
    };
    KeptAside keepAsideIf(const std::string& suffix, const std::function<bool(const StoredValues&)>& wanted);

    const std::string& path() const { return path_; }
    // Why the last synchronize failed, in one line; "" after a success.
    const std::string& problem() const { return problem_; }

    using Kind = StoredKind;
    using Value = StoredValue;
    using Values = StoredValues;

private:
    const Value* find(const std::string& key, Kind kind) const;
    void set(const std::string& key, Value value);
    double lockWait() const;
    bool fail(const std::string& line);
    void noteLockState(int state);
    void noteLockRefused(int error);
    // The line saying why nothing may be saved this run (the folder, or a lock file that
    // cannot be used); "" when the store may save.
    std::string whyNothingIsSaved() const;

    std::string path_;
    Access access_;
    Values values_;   // the file as last synchronized, plus the writes since
    Values unsaved_;  // the writes since the last synchronize, in their order
    std::string problem_;
    LogOnce said_;           // each problem goes to the log once per store
    bool lockBusy_ = false;  // the last wait for the lock ran out: the next does not wait again
    std::string lockRefused_;  // the lock file could not be used: the store only reads from then on
};
