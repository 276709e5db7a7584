#pragma once

#include "platform/Clipboard.h"

// Reads a selection of the X server the way another application does, from
// an X client of its own: the owner's list of targets, then each target in
// turn. It blocks while the owner answers: run it off the main thread (the
// owner may be this very process, or hung).
namespace X11SelectionReader {

struct Limits {
    int answerMs = 500; // for each answer, and each part of a long one
    int totalMs = 2000;
    int maxTypes = 24;
};

// Every target that came whole, named by its atom; the text once, as
// "text/plain" in UTF-8. A target the owner refuses is left out; the first
// one it leaves unanswered ends the read (an owner that stops answering
// answers nothing after). Empty without an owner or an X server; none when
// an owner gave nothing of its content.
std::optional<Clipboard::Item> read(Clipboard::Selection which, Limits limits = {});

} // namespace X11SelectionReader
