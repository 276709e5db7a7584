#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>

// Desktop tests need the X server of scripts/with-desktop (or a real one).
#define REQUIRE_DESKTOP()                                             \
    do {                                                              \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                   \
            GTEST_SKIP() << "no X server (run under scripts/with-desktop)"; \
    } while (0)
