#include "front/preferences.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "base/log.h"
#include "base/log_once.h"
#include "base/utf8_text.h"
#include "front/default_settings.h"
#include "front/preference_table.h"

namespace {

template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

void WriteDefault(PreferenceStore& store, const PreferenceEntry& entry) {
    const std::string key = entry.key;
    std::visit(Overloaded{
                   [&](const char* text) { store.setString(text, key); },
                   [&](bool value) { store.setBool(value, key); },
                   [&](int32_t value) { store.setInteger(value, key); },
                   [&](float value) { store.setFloat(value, key); },
               },
               entry.defaultValue);
}

void WriteField(PreferenceStore& store, const PreferenceEntry& entry, PreferenceFields fields) {
    const std::string key = entry.key;
    std::visit(
        Overloaded{
            [](std::monostate) {},
            [&](bool* (*field)(PreferenceFields)) { store.setBool(*field(fields), key); },
            [&](int32_t* (*field)(PreferenceFields)) { store.setInteger(*field(fields), key); },
            [&](uint32_t* (*field)(PreferenceFields)) { store.setInteger(static_cast<int32_t>(*field(fields)), key); },
            [&](float* (*field)(PreferenceFields)) { store.setFloat(*field(fields), key); },
            [&](std::string* (*field)(PreferenceFields)) { store.setString(*field(fields), key); },
        },
        entry.field);
}

// Every float the table binds is a colour component, 0 to 1.
float ColourComponent(const PreferenceStore& store, const PreferenceEntry& entry) {
    const float initial = std::get<float>(entry.defaultValue);
    const std::optional<float> value = store.findFloat(entry.key);
    if (!value) return initial;
    const float kept = !std::isfinite(*value) ? initial : std::clamp(*value, 0.0f, 1.0f);
    if (kept != *value) {
        // Once per process, however many views read it.
        LogOnce::process().say(LogLevel::Warning,
                               "the preference %s=%g in %s is not a colour component from 0 to 1; using %g", entry.key,
                               static_cast<double>(*value), store.path().c_str(), static_cast<double>(kept));
    }
    return kept;
}

// A stored integer within the entry's safe bounds, with one line when it was not. An unsigned
// field takes the stored bits, so its bounds hold for them read unsigned: a stored -1 is the
// largest such value, not the smallest.
template <typename Integer>
Integer BoundedInteger(const PreferenceStore& store, const PreferenceEntry& entry) {
    const int32_t stored = store.findInteger(entry.key).value_or(std::get<int32_t>(entry.defaultValue));
    const Integer value = static_cast<Integer>(stored);
    if (!entry.safe) return value;
    const Integer kept =
        std::clamp(value, static_cast<Integer>(entry.safe->min), static_cast<Integer>(entry.safe->max));
    if (kept != value)
        LogOnce::process().sayLine(LogLevel::Warning, "the preference " + std::string(entry.key) + "=" +
                                                          std::to_string(stored) + " in " + store.path() +
                                                          " is outside " + std::to_string(entry.safe->min) + " to " +
                                                          std::to_string(entry.safe->max) + "; using " +
                                                          std::to_string(kept));
    return kept;
}

// A stored text as it is, unless it is too long, not UTF-8 or not one of the entry's choices:
// then its default, with one line.
std::string TextPreference(const PreferenceStore& store, const PreferenceEntry& entry) {
    const std::string initial = std::get<const char*>(entry.defaultValue);
    const std::optional<std::string> value = store.getString(entry.key);
    if (!value) return initial;
    std::string why;
    if (value->size() > kMostTextBytes)
        why = "is longer than " + std::to_string(kMostTextBytes) + " bytes";
    else if (FirstNonUtf8Byte(*value) != std::string::npos)
        why = "is not UTF-8 text";
    else if (!entry.choices.empty() &&
             std::none_of(entry.choices.begin(), entry.choices.end(),
                          [&](const PreferenceChoice& choice) { return *value == choice.name; }))
        why = "names none of " + ChoiceNames(entry);
    if (why.empty()) return *value;
    LogOnce::process().sayLine(LogLevel::Warning, "the preference " + std::string(entry.key) + " in " + store.path() +
                                                      " " + why + "; using '" + initial + "'");
    return initial;
}

// An absent or unreadable value reads as its default.
void ReadField(const PreferenceStore& store, const PreferenceEntry& entry, PreferenceFields fields) {
    const std::string key = entry.key;
    std::visit(
        Overloaded{
            [](std::monostate) {},
            [&](bool* (*field)(PreferenceFields)) {
                *field(fields) = store.findBool(key).value_or(std::get<bool>(entry.defaultValue));
            },
            [&](int32_t* (*field)(PreferenceFields)) { *field(fields) = BoundedInteger<int32_t>(store, entry); },
            [&](uint32_t* (*field)(PreferenceFields)) { *field(fields) = BoundedInteger<uint32_t>(store, entry); },
            [&](float* (*field)(PreferenceFields)) { *field(fields) = ColourComponent(store, entry); },
            [&](std::string* (*field)(PreferenceFields)) { *field(fields) = TextPreference(store, entry); },
        },
        entry.field);
}

bool HasVersionMark(const std::optional<std::string>& version) { return version && *version == kVersionMark; }

bool HasVersionMark(const StoredValues& values) {
    for (const auto& [key, value] : values)
        if (key == kVersionKey) return value.kind == StoredKind::String && value.text == kVersionMark;
    return false;
}

}  // namespace

void ReadStoredPreferences(const PreferenceStore& store, bool& mainMonitorOnly, SETTINGS& settings) {
    if (!HasVersionMark(store.getString(kVersionKey))) {
        UseDefaults(mainMonitorOnly, settings);
        return;
    }
    PreferenceFields fields{mainMonitorOnly, settings};
    for (const PreferenceEntry* entry : PreferenceReadOrder()) ReadField(store, *entry, fields);
}

void ReadPreferences(PreferenceStore& store, bool& mainMonitorOnly, SETTINGS& settings) {
    // All or nothing: a store of any other version gets every default, after the file it
    // replaces is kept aside whole, so that no hand-written value is lost.
    if (!HasVersionMark(store.getString(kVersionKey))) {
        std::string keptAs;
        if (!store.empty()) {
            const PreferenceStore::KeptAside kept = store.keepAsideIf(
                ".old", [](const StoredValues& values) { return !values.empty() && !HasVersionMark(values); });
            if (kept.failed) {
                // It could not be kept: use the defaults for this run and leave the file as it is.
                Log(LogLevel::Warning,
                    "the preferences %s have no line version=1.0 and are left as they are (%s); the defaults "
                    "apply to this run",
                    store.path().c_str(), kept.why.c_str());
                UseDefaults(mainMonitorOnly, settings);
                return;
            }
            keptAs = kept.path;
        }
        for (const PreferenceEntry& entry : PreferenceTable()) WriteDefault(store, entry);
        // Said after the save, so that the line says what happened (the store names a failure).
        const bool written = store.synchronize();
        if (!keptAs.empty())
            Log(LogLevel::Warning, "the preferences %s have no line version=1.0; kept as %s, %s", store.path().c_str(),
                keptAs.c_str(), written ? "the defaults written in their place" : "the defaults apply to this run");
    }
    ReadStoredPreferences(store, mainMonitorOnly, settings);
}

bool WritePreferences(PreferenceStore& store, bool mainMonitorOnly, const SETTINGS& settings) {
    // The accessors hand out writable fields, so they work on copies here.
    bool flag = mainMonitorOnly;
    SETTINGS record = settings;
    PreferenceFields fields{flag, record};
    for (const PreferenceEntry& entry : PreferenceTable()) WriteField(store, entry, fields);
    return store.synchronize();
}

void ReadPreferences(bool& mainMonitorOnly, SETTINGS& settings) {
    ReadPreferences(PreferenceStore::sharedStore(kPreferencesModule), mainMonitorOnly, settings);
}

bool WritePreferences(bool mainMonitorOnly, const SETTINGS& settings) {
    return WritePreferences(PreferenceStore::sharedStore(kPreferencesModule), mainMonitorOnly, settings);
}
