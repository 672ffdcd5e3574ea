/*
 * Builds the defaults by writing every preference-table entry's default value into the given flag
 * and record, or into a fresh DefaultPreferences.
 */
#include "front/default_settings.h"

#include "front/preference_table.h"

void UseDefaults(bool& mainMonitorOnly, SETTINGS& settings) {
    const PreferenceFields fields{mainMonitorOnly, settings};
    for (const PreferenceEntry& entry : PreferenceTable()) SetValue(entry, fields, entry.defaultValue);
}

DefaultPreferences Defaults() {
    DefaultPreferences defaults;
    UseDefaults(defaults.MainMonitorOnly, defaults.settings);
    return defaults;
}
