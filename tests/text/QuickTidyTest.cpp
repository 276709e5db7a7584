#include "text/QuickTidy.h"

#include "text/TextCases.h"

#include <gtest/gtest.h>

TEST(QuickTidy, AddsFullStopAndCapital)
{
    expectCases(QuickTidy::apply, {
        { "  send the report tomorrow ", "Send the report tomorrow." },
        { "what do you think about it", "What do you think about it" },
        { "I need milk and", "I need milk and" },
        { "e.g. this one works fine", "e.g. this one works fine." },
        { "ok thanks", "Ok thanks" },
        { "so what happens next week", "So what happens next week" },
        { "this is my plan", "This is my plan" },
        { "we don’t know why", "We don’t know why." },
        { "we don't know why", "We don't know why" },
        { "we stopped here and the", "We stopped here and the" },
        { "we stopped here and The", "We stopped here and The" },
        { "call me at 5", "Call me at 5." },
        { "call me at five!", "Call me at five!" },
        { "they said “go now”", "They said “go now”" },
        { "i'm going home now", "i'm going home now." },
        { "iPhone sales rose sharply", "iPhone sales rose sharply." },
        { "e-mail me the file", "e-mail me the file." },
        { "iphone sales rose sharply", "Iphone sales rose sharply." },
        { "\u00e9t\u00e9 ended long ago", "\u00c9t\u00e9 ended long ago." },
        { "e\u0301te\u0301 ended long ago", "E\u0301te\u0301 ended long ago." },
        { "\t\n ", "\t\n " },
        { "", "" },
        { "🙂 we finally left home", "🙂 we finally left home." },
    });
}
