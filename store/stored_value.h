#pragma once
// One stored preference: its kind and its text.
#include <string>
#include <utility>
#include <vector>

enum class StoredKind { String, Boolean, Integer, Float };

struct StoredValue {
    StoredKind kind;
    std::string text;  // a string's own text, otherwise as the file spells it
};

// In the order they were read or written.
using StoredValues = std::vector<std::pair<std::string, StoredValue>>;

// Sets the key's value, in its place when present, else at the end.
void PutValue(StoredValues& values, const std::string& key, StoredValue value);
