#pragma once
// Changes this process's environment for a scope. Each variable it sets or removes gets
// back exactly what it had when the scope ends, a value or its absence, so no test leaves
// a change behind for the tests after it in the same process.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedEnvironment {
public:
    // A variable and its value for the scope; std::nullopt removes it.
    using Change = std::pair<std::string, std::optional<std::string>>;

    ScopedEnvironment() = default;
    ScopedEnvironment(std::initializer_list<Change> changes);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // May be called again for the same variable: the end of the scope restores what it
    // had before the first change. Throws when the C library refuses the change.
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);
    void change(const Change& change);

private:
    std::vector<Change> saved_;  // each variable once, with what it had before
};
