/*
 * Turns the OpenGL strings and mode values from the survey into record fields. One rule table is
 * generated from the same extension list as GLCaps's flag fields, and it drives both the setting
 * of the flags and their lookup by number, so flag n is the table's entry n - 1.
 */
#include "caps/gl_caps_rules.h"

#include <GL/glu.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

struct FlagRule {
    bool GLCaps::*flag;
    const char* extension;
    const char* alternative;
    uint16_t version;  // 0: no version rule
};

#define KORVEL_GL_FLAG_RULE(name, alternative, version) {&GLCaps::has##name, "GL_" #name, alternative, version},
const FlagRule kFlagRules[] = {KORVEL_GL_EXTENSION_FLAGS(KORVEL_GL_FLAG_RULE)};
#undef KORVEL_GL_FLAG_RULE

static_assert(sizeof(kFlagRules) / sizeof(kFlagRules[0]) == kNumGLExtensionFlags, "89 extension flags");

bool Names(const GLubyte* extensions, const char* name) {
    // A null alternative names nothing; gluCheckExtension matches whole names in the
    // space-separated list.
    return name && gluCheckExtension(reinterpret_cast<const GLubyte*>(name), extensions);
}

// Saturates instead of overflowing: the conversions below feed 16- and 32-bit fields.
int32_t TruncatedToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

uint16_t GLVersionNumber(const char* version) {
    uint16_t number = 0;
    if (!version) return number;
    static const int kPlace[] = {256, 16, 1};
    int digits = 0;
    // The loop stops at the first character that is neither a digit nor a point: "4.6.0 NVIDIA"
    // gives 4*256 + 6*16 + 0 = 0x460.
    for (const char* p = version; *p == '.' || (*p >= '0' && *p <= '9'); ++p) {
        if (*p == '.') continue;
        if (digits < 3) number = static_cast<uint16_t>(number + (*p - '0') * kPlace[digits]);
        ++digits;
    }
    return number;
}

void SetGLExtensionFlags(GLCaps* caps, const char* extensions) {
    const GLubyte* list = reinterpret_cast<const GLubyte*>(extensions ? extensions : "");
    for (const FlagRule& rule : kFlagRules) {
        // A flag is on for its own extension, for its alternative, or for a version at least the
        // rule's.
        caps->*rule.flag = Names(list, rule.extension) || Names(list, rule.alternative) ||
                           (rule.version != 0 && caps->versionNumber >= rule.version);
    }
}

bool GLCapsFlag(const GLCaps& caps, int n) {
    if (n < 1 || n > kNumGLExtensionFlags) return false;
    return caps.*kFlagRules[n - 1].flag;
}

const char* GLCapsFlagExtension(int n) {
    if (n < 1 || n > kNumGLExtensionFlags) return "";
    return kFlagRules[n - 1].extension;
}

void CopyGLString(char (&to)[256], const char* from) {
    // strncpy leaves no terminator when from is 255 characters or longer, so the last byte is set
    // by hand.
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

// 59.94 Hz becomes 60.44, which truncates to 60.
int16_t RoundedRefreshRate(double hertz) { return static_cast<int16_t>(TruncatedToInt32(hertz + 0.5)); }
