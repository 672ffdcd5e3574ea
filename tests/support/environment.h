#pragma once
// What a test needs from its surroundings (an X display, a compositor, a tool).
// `make test` installs and starts all of it, here and on CI; a test run without it
// fails and says what is missing, since a test that did not run has checked nothing.
#include <gtest/gtest.h>

#define REQUIRE_ENVIRONMENT(available, why)                                                         \
    do {                                                                                            \
        if (!(available)) FAIL() << "this test needs what `make test` provides, and here: " << why; \
    } while (0)
