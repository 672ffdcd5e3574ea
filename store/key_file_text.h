#pragma once
// The store's values as the text of a key file: one group per kind of value, with the
// comments and the groups it does not know kept as they were written.
#include <memory>
#include <string>

#include "store/stored_value.h"

typedef struct _GKeyFile GKeyFile;

class KeyFileText {
public:
    KeyFileText();
    ~KeyFileText();
    KeyFileText(const KeyFileText&) = delete;
    KeyFileText& operator=(const KeyFileText&) = delete;

    // Replaces the contents with the parsed text; false and *why when it is no key file.
    bool parse(const std::string& bytes, std::string* why);
    // A key lives in one group only: writing it takes it out of the others.
    void apply(const std::string& key, const StoredValue& value);
    StoredValues values() const;
    // The file's text, opening with a comment that says what it is.
    std::string text() const;

    // The keys a key file can hold and read back as the same key.
    static bool IsKeyName(const std::string& key);

private:
    GKeyFile* file_;
};
