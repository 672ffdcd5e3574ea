/*
 * Changes variables through setenv and unsetenv, and records each variable's value from before its
 * first change. The destructor replays those records in the order the variables were first
 * changed.
 */
#include "tests/support/scoped_environment.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace {

bool Apply(const std::string& name, const std::optional<std::string>& value) {
    const bool applied = (value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str())) == 0;
    // The C library reads TZ again only in tzset(); localtime_r relies on the last read.
    if (applied && name == "TZ") tzset();
    return applied;
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::initializer_list<Change> changes) {
    for (const Change& c : changes) change(c);
}

ScopedEnvironment::~ScopedEnvironment() {
    // The return value is ignored here, so restoring never throws from the destructor.
    for (const auto& [name, value] : saved_) Apply(name, value);
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) { change({name, value}); }

void ScopedEnvironment::unset(const std::string& name) { change({name, std::nullopt}); }

void ScopedEnvironment::change(const Change& change) {
    const std::string& name = change.first;
    bool known = false;
    // A repeated change keeps the first record. For example, if A was absent and is set to 1 and
    // then 2, A is still removed at the end of the scope.
    for (const Change& saved : saved_) known = known || saved.first == name;
    const char* before = std::getenv(name.c_str());
    // The value is copied before setenv runs, because the string getenv returned may be
    // overwritten by a later change.
    std::optional<std::string> old = before ? std::optional<std::string>(before) : std::nullopt;
    if (!Apply(name, change.second)) throw std::runtime_error("cannot change the environment variable '" + name + "'");
    // The old value is recorded only after a change succeeds, so a refused change leaves nothing
    // to restore.
    if (!known) saved_.emplace_back(name, std::move(old));
}
