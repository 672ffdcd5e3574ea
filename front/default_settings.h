#pragma once
// The stored preferences' defaults as a record: what a new store reads as.
#include "scene/settings.h"

struct DefaultPreferences {
    bool MainMonitorOnly = false;
    SETTINGS settings;
};

// Taken from the preference table, so it cannot drift from the store's defaults.
DefaultPreferences Defaults();
// Sets every field the preference table holds to its default, as a host does when the
// store is not its source (and as a new store reads); the record's other fields stay.
void UseDefaults(bool& mainMonitorOnly, SETTINGS& settings);
