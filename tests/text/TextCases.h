#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>

// A table of (input, expected) cases for a text-to-text transform.
struct TextCase {
    const char* input;
    const char* expected;
};

template <typename Transform>
void expectCases(Transform&& transform, std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(transform(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}
