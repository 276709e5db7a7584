#pragma once

#include <string>
#include <vector>

// Which build of ggml's CPU code computes here. The package build carries it
// once per processor level (x64, sse42, haswell, ...) as loadable libraries
// and loads the best one the processor runs when the program starts; the
// environment variable VOCELLE_CPU_VARIANT names one to take instead (a
// lower one, to try what older processors run; one this processor cannot
// run is refused). The developers' build compiles it for this machine alone.
namespace CpuVariant {

// The variant in use: ggml's name for it ("haswell"), "native" in a build
// for this machine alone, or empty when none could be loaded.
std::string name();

// The variant and what it requires, for the diagnostics:
// "haswell (x86-64-v3)", "native (built for the build machine)".
std::string description();

// A variant found beside the program, with its score: 0 when this processor
// cannot run it, higher for a better fit.
struct Candidate {
    std::string name;
    int score = 0;
};

struct Choice {
    std::string name; // empty: nothing this processor runs
    std::string note; // why a forced variant was not taken, or empty
};

// The variant to load: the one `forced` names when this processor runs it,
// else the highest score.
Choice choose(const std::vector<Candidate>& candidates, const std::string& forced);

} // namespace CpuVariant
