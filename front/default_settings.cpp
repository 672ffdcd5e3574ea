#include "front/default_settings.h"

#include <type_traits>
#include <variant>

#include "front/preference_table.h"

void UseDefaults(bool& mainMonitorOnly, SETTINGS& settings) {
    PreferenceFields fields{mainMonitorOnly, settings};
    for (const PreferenceEntry& entry : PreferenceTable()) {
        std::visit(
            [&](auto field) {
                using Field = decltype(field);
                if constexpr (!std::is_same_v<Field, std::monostate>) {
                    auto* target = field(fields);
                    using Value = std::remove_pointer_t<decltype(target)>;
                    std::visit(
                        [&](auto value) {
                            if constexpr (std::is_arithmetic_v<decltype(value)> == std::is_arithmetic_v<Value>)
                                *target = static_cast<Value>(value);
                        },
                        entry.defaultValue);
                }
            },
            entry.field);
    }
}

DefaultPreferences Defaults() {
    DefaultPreferences defaults;
    UseDefaults(defaults.MainMonitorOnly, defaults.settings);
    return defaults;
}
