#include "store/key_file_text.h"

#include <glib.h>

#include <string_view>

#include "base/printable_text.h"

namespace {

struct Group {
    StoredKind kind;
    const char* name;
};
// One group per kind, in the order a new file lists them.
constexpr Group kGroups[] = {
    {StoredKind::String, "Strings"},
    {StoredKind::Boolean, "Booleans"},
    {StoredKind::Integer, "Integers"},
    {StoredKind::Float, "Floats"},
};

const char* GroupName(StoredKind kind) {
    for (const Group& group : kGroups)
        if (group.kind == kind) return group.name;
    return kGroups[0].name;
}

constexpr char kHeader[] =
    " Korvel 3D preferences: one group per kind of value (text, true/false, whole numbers,\n"
    " decimals). Without the line version=1.0 the whole file is kept aside as zqKorvel3D.old\n"
    " and the defaults are written; a missing or unreadable value reads as its default.";

struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFree>;

struct GStrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
using GTextList = std::unique_ptr<gchar*, GStrvFree>;

}  // namespace

void PutValue(StoredValues& values, const std::string& key, StoredValue value) {
    for (auto& entry : values) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    values.emplace_back(key, std::move(value));
}

KeyFileText::KeyFileText() : file_(g_key_file_new()) {}

KeyFileText::~KeyFileText() { g_key_file_free(file_); }

bool KeyFileText::parse(const std::string& bytes, std::string* why) {
    g_key_file_free(file_);
    file_ = g_key_file_new();
    GError* failure = nullptr;
    if (g_key_file_load_from_data(file_, bytes.data(), bytes.size(), G_KEY_FILE_KEEP_COMMENTS, &failure)) return true;
    // GLib's message quotes the line, which may hold anything the file held.
    *why = PrintableText(failure->message);
    g_error_free(failure);
    g_key_file_free(file_);
    file_ = g_key_file_new();
    return false;
}

void KeyFileText::apply(const std::string& key, const StoredValue& value) {
    const char* group = GroupName(value.kind);
    // A key already in its group is set where it stands: taken out and put back, it would
    // land after the blank line that ends the group, and every save would add one.
    for (const Group& other : kGroups)
        if (std::string_view(other.name) != group) g_key_file_remove_key(file_, other.name, key.c_str(), nullptr);
    if (value.kind == StoredKind::String)
        g_key_file_set_string(file_, group, key.c_str(), value.text.c_str());
    else
        g_key_file_set_value(file_, group, key.c_str(), value.text.c_str());
}

StoredValues KeyFileText::values() const {
    StoredValues values;
    for (const Group& group : kGroups) {
        gsize count = 0;
        GTextList keys(g_key_file_get_keys(file_, group.name, &count, nullptr));
        if (!keys) continue;
        for (gsize i = 0; i < count; ++i) {
            const char* key = keys.get()[i];
            // A string as its own text (escapes undone); a string with a broken escape, and
            // every other kind, as the file spells it.
            GText text(group.kind == StoredKind::String ? g_key_file_get_string(file_, group.name, key, nullptr)
                                                        : nullptr);
            if (!text) text.reset(g_key_file_get_value(file_, group.name, key, nullptr));
            if (text) PutValue(values, key, StoredValue{group.kind, text.get()});
        }
    }
    return values;
}

std::string KeyFileText::text() const {
    g_key_file_set_comment(file_, nullptr, nullptr, kHeader, nullptr);
    gsize size = 0;
    GText data(g_key_file_to_data(file_, &size, nullptr));
    return std::string(data.get(), size);
}

bool KeyFileText::IsKeyName(const std::string& key) {
    if (key.empty() || key.front() == '#') return false;
    if (g_ascii_isspace(key.front()) || g_ascii_isspace(key.back())) return false;
    if (key.find_first_of(std::string_view("=[]\n\r\0", 6)) != std::string::npos) return false;
    return g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr);
}
