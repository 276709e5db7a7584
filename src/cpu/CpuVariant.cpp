#include "cpu/CpuVariant.h"

#ifdef VOCELLE_CPU_VARIANTS
#include "cpu/CpuVariantLoader.h"
#endif

namespace CpuVariant {

namespace {

struct Level {
    const char* name;
    const char* requires_;
};

// What each of ggml's x86 variants requires of the processor.
constexpr Level levels[] = {
    {"x64", "x86-64"},
    {"sse42", "x86-64-v2"},
    {"sandybridge", "x86-64-v2 + AVX"},
    {"haswell", "x86-64-v3"},
    {"alderlake", "x86-64-v3 + AVX-VNNI"},
    {"skylakex", "x86-64-v4: AVX-512"},
    {"icelake", "AVX-512 + VBMI + VNNI"},
    {"zen4", "AVX-512 + VBMI + VNNI + BF16"},
};

} // namespace

Choice choose(const std::vector<Candidate>& candidates, const std::string& forced)
{
    Choice choice;
    int best = 0;
    for (const Candidate& candidate : candidates) {
        if (candidate.score > best) {
            best = candidate.score;
            choice.name = candidate.name;
        }
    }
    if (forced.empty())
        return choice;
    for (const Candidate& candidate : candidates) {
        if (candidate.name != forced)
            continue;
        if (candidate.score > 0) {
            choice.name = candidate.name;
            return choice;
        }
        choice.note = "VOCELLE_CPU_VARIANT=" + forced + " needs instructions this processor lacks";
        return choice;
    }
    choice.note = "VOCELLE_CPU_VARIANT=" + forced + " names no variant of this build";
    return choice;
}

std::string name()
{
#ifdef VOCELLE_CPU_VARIANTS
    return CpuVariantLoader::load().name;
#else
    return "native";
#endif
}

std::string description()
{
    const std::string variant = name();
    if (variant.empty())
        return "none loaded";
    if (variant == "native")
        return "native (built for the build machine)";
    for (const Level& level : levels) {
        if (variant == level.name)
            return variant + " (" + level.requires_ + ")";
    }
    return variant;
}

} // namespace CpuVariant
