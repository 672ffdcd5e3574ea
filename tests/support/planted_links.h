#pragma once
// Another user sharing a folder with the program's: `nobody` plants symbolic links there to
// files of the test's own, and the test checks that the program neither wrote through them
// nor made the files they name. Needs root (to become nobody), as the tests run here and on CI.
#include <sys/types.h>

#include <string>

#include "tests/support/temp_folder.h"

class PlantedLinks {
public:
    // `shared` (0777 or 01777, say) inside the test's temporary folder, which nobody may only
    // pass through; the victim, beside it, is the test's own with known bytes.
    explicit PlantedLinks(mode_t sharedMode);

    static bool CanRunAsNobody();
    // As nobody (or as the test's user, for a link the user made): shared/name becomes a link
    // to the victim, or to `absent` (a file of the test's folder that must never be made).
    // False when it could not be planted.
    bool plant(const std::string& name, bool toAbsent = false, bool asNobody = true) const;
    // The victim still holds its bytes, is still a plain file, and `absent` was not made.
    bool untouched(std::string* why) const;

    const std::string& shared() const { return shared_; }
    std::string operator/(const std::string& name) const { return shared_ + "/" + name; }

private:
    TempFolder place_;
    std::string shared_, victim_, absent_;
};
