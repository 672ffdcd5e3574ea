#pragma once
// Reading the stored preferences into the view's flag and settings record, and writing them back.
#include "front/default_settings.h"
#include "scene/settings.h"
#include "store/preference_store.h"

inline constexpr char kPreferencesModule[] = "zqKorvel3D";

// When the store's version mark is not exactly "1.0", first keeps the file it holds aside as
// zqKorvel3D.old (numbered, one line on stderr naming both files), then writes the mark and
// every default and synchronizes; then reads every key into its field as
// ReadStoredPreferences does. When the file cannot be kept aside (read-only, say) it is left alone,
// one line says why, and the record gets the defaults.
void ReadPreferences(PreferenceStore& store, bool& mainMonitorOnly, SETTINGS& settings);
// Reads without writing anything: a store without the mark gives every default. A key that is
// absent or unreadable reads as its default; an integer that would break the saver is brought
// within its safe bounds, a colour component that is not a number gets its default and one
// outside 0 to 1 is clamped, each with one line on stderr. All others are taken as stored.
void ReadStoredPreferences(const PreferenceStore& store, bool& mainMonitorOnly, SETTINGS& settings);
// Writes every key but the version mark from the flag and the record, then synchronizes.
// False when the store could not be saved.
bool WritePreferences(PreferenceStore& store, bool mainMonitorOnly, const SETTINGS& settings);

// The same on the module's shared store.
void ReadPreferences(bool& mainMonitorOnly, SETTINGS& settings);
bool WritePreferences(bool mainMonitorOnly, const SETTINGS& settings);
