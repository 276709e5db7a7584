#pragma once

// The recording pill's ✓ Done and ✕ Cancel in the real program, reached as
// users reach them: a pointer click, and the accessibility action (a screen
// reader's or a switch user's Press).
#include "e2e/EndToEndRun.h"

#undef signals
#include <atspi/atspi.h>

#include <functional>
#include <string>

struct PillDriver {
    // Starts a hands-free dictation into the target (its field focused) and
    // returns once the pill shows; false when it did not.
    std::function<bool()> start;
    // A pointer click in the middle of an element of the pill.
    std::function<bool(AtspiAccessible*)> click;
    // What happened so far, for failure messages.
    std::function<std::string()> transcript;
};

// Four dictations: Cancel by a click, then by Press, each leaving the field
// and the history alone; Done by a click, then by Press, each ending the
// recording so the spoken words land and the history says the pill ended it.
void checkPillButtons(EndToEndRun& run, const QString& speech, const PillDriver& pill);
