#include "front/preferences.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/log.h"
#include "base/log_once.h"
#include "base/printable_text.h"
#include "base/utf8_text.h"
#include "front/default_settings.h"
#include "front/preference_table.h"

namespace {

// The value as the store takes it: a colour as its three components under its three keys.
void WriteValue(PreferenceStore& store, const PreferenceEntry& entry, const PreferenceValue& value) {
    switch (entry.kind()) {
        case PreferenceKind::Flag: store.setBool(std::get<bool>(value), entry.key()); break;
        case PreferenceKind::Whole: store.setInteger(std::get<int32_t>(value), entry.key()); break;
        case PreferenceKind::Text: store.setString(std::get<std::string>(value), entry.key()); break;
        case PreferenceKind::Colour: {
            const colour4d& colour = std::get<colour4d>(value);
            const float components[] = {colour.r, colour.g, colour.b};
            for (size_t i = 0; i < entry.keys.size(); ++i) store.setFloat(components[i], entry.keys[i]);
            break;
        }
    }
}

// A colour component, 0 to 1: one that is not a number gets its default, one outside is clamped.
float ColourComponent(const PreferenceStore& store, const char* key, float initial) {
    const std::optional<float> value = store.findFloat(key);
    if (!value) return initial;
    const float kept = !std::isfinite(*value) ? initial : std::clamp(*value, 0.0f, 1.0f);
    if (kept != *value) {
        // Once per process, however many views read it.
        LogOnce::process().say(LogLevel::Warning,
                               "the preference %s=%g in %s is not a colour component from 0 to 1; using %g", key,
                               static_cast<double>(*value), store.path().c_str(), static_cast<double>(kept));
    }
    return kept;
}

colour4d StoredColour(const PreferenceStore& store, const PreferenceEntry& entry) {
    const colour4d initial = std::get<colour4d>(entry.defaultValue);
    return {ColourComponent(store, entry.keys[0], initial.r), ColourComponent(store, entry.keys[1], initial.g),
            ColourComponent(store, entry.keys[2], initial.b)};
}

// A stored integer within the entry's safe bounds, with one line when it was not. An unsigned
// field takes the stored bits, so its bounds hold for them read unsigned: a stored -1 is the
// largest such value, not the smallest.
template <typename Integer>
int32_t BoundedInteger(const PreferenceStore& store, const PreferenceEntry& entry) {
    const int32_t stored = store.findInteger(entry.key()).value_or(std::get<int32_t>(entry.defaultValue));
    const Integer value = static_cast<Integer>(stored);
    if (!entry.safe) return stored;
    const Integer kept =
        std::clamp(value, static_cast<Integer>(entry.safe->min), static_cast<Integer>(entry.safe->max));
    if (kept != value)
        LogOnce::process().sayLine(
            LogLevel::Warning, "the preference " + std::string(entry.key()) + "=" + std::to_string(stored) + " in " +
                                   store.path() + " is outside " + std::to_string(entry.safe->min) + " to " +
                                   std::to_string(entry.safe->max) + "; using " + std::to_string(kept));
    return static_cast<int32_t>(kept);
}

// A stored text as it is, unless it is too long, not UTF-8 or not one of the entry's choices:
// then its default, with one line.
std::string TextPreference(const PreferenceStore& store, const PreferenceEntry& entry) {
    const std::string& initial = std::get<std::string>(entry.defaultValue);
    const std::optional<std::string> value = store.getString(entry.key());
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
    LogOnce::process().sayLine(LogLevel::Warning, "the preference " + std::string(entry.key()) + " in " +
                                                      PrintableText(store.path()) + " " + why + "; using '" + initial +
                                                      "'");
    return initial;
}

// An absent or unreadable value reads as its default.
PreferenceValue ReadValue(const PreferenceStore& store, const PreferenceEntry& entry) {
    switch (entry.kind()) {
        case PreferenceKind::Flag: return store.findBool(entry.key()).value_or(std::get<bool>(entry.defaultValue));
        case PreferenceKind::Whole:
            return std::holds_alternative<uint32_t SETTINGS::*>(entry.member) ? BoundedInteger<uint32_t>(store, entry)
                                                                              : BoundedInteger<int32_t>(store, entry);
        case PreferenceKind::Colour: return StoredColour(store, entry);
        case PreferenceKind::Text: return TextPreference(store, entry);
    }
    return entry.defaultValue;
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
    const PreferenceFields fields{mainMonitorOnly, settings};
    for (const PreferenceEntry* entry : PreferenceReadOrder()) SetValue(*entry, fields, ReadValue(store, *entry));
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
        store.setString(kVersionMark, kVersionKey);
        for (const PreferenceEntry& entry : PreferenceTable()) WriteValue(store, entry, entry.defaultValue);
        // Said after the save, so that the line says what happened (the store names a failure).
        const bool written = store.synchronize();
        if (!keptAs.empty())
            Log(LogLevel::Warning, "the preferences %s have no line version=1.0; kept as %s, %s", store.path().c_str(),
                keptAs.c_str(), written ? "the defaults written in their place" : "the defaults apply to this run");
    }
    ReadStoredPreferences(store, mainMonitorOnly, settings);
}

bool WritePreferences(PreferenceStore& store, bool mainMonitorOnly, const SETTINGS& settings) {
    for (const PreferenceEntry& entry : PreferenceTable())
        WriteValue(store, entry, ValueOf(entry, mainMonitorOnly, settings));
    return store.synchronize();
}

void ReadPreferences(bool& mainMonitorOnly, SETTINGS& settings) {
    ReadPreferences(PreferenceStore::sharedStore(kPreferencesModule), mainMonitorOnly, settings);
}

bool WritePreferences(bool mainMonitorOnly, const SETTINGS& settings) {
    return WritePreferences(PreferenceStore::sharedStore(kPreferencesModule), mainMonitorOnly, settings);
}
