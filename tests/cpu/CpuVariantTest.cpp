// Which processor variant of the compute library's CPU code is taken.
#include "cpu/CpuVariant.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using CpuVariant::Candidate;

// This processor runs the first three; zen4 needs what it lacks.
const std::vector<Candidate> found {{"x64", 1}, {"sse42", 5}, {"haswell", 63}, {"zen4", 0}};

} // namespace

TEST(CpuVariant, ChoosesTheBestOrTheForcedOne)
{
    struct Case {
        const char* forced;
        const char* name;
        bool noted;
    };
    const Case cases[] = {
        {"", "haswell", false},     // the highest score
        {"sse42", "sse42", false},  // forced down
        {"x64", "x64", false},
        {"zen4", "haswell", true},  // the processor cannot run it
        {"avx9", "haswell", true},  // no such variant here
    };
    for (const Case& c : cases) {
        const CpuVariant::Choice choice = CpuVariant::choose(found, c.forced);
        EXPECT_EQ(choice.name, c.name) << c.forced;
        EXPECT_EQ(!choice.note.empty(), c.noted) << c.forced;
    }
    EXPECT_EQ(CpuVariant::choose({}, "").name, "");
    EXPECT_EQ(CpuVariant::choose({{"x64", 0}}, "x64").name, "");
}

// Run with VOCELLE_CPU_VARIANT set (the forced-variant tests), the loader
// took that variant.
TEST(CpuVariant, ForcedVariantIsTheOneLoaded)
{
    const char* forced = std::getenv("VOCELLE_CPU_VARIANT");
    if (!forced || CpuVariant::name() == "native")
        GTEST_SKIP() << "no variant forced, or a build for this machine alone";
    EXPECT_EQ(CpuVariant::name(), forced);
}
