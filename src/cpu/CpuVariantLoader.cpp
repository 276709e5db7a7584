#include "cpu/CpuVariantLoader.h"

#include "cpu/CpuVariant.h"

#include <ggml-backend.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace CpuVariantLoader {

namespace {

namespace fs = std::filesystem;

// Where the variants are: the program's own folder (the installed
// application's private folder); for a program run from a build folder
// (build/app/vocelle, build/tests/…), that build's own folder for them. No
// other place: not the folder of the build that made an installed program.
std::vector<fs::path> folders()
{
    std::vector<fs::path> found;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return found;
    found.push_back(program.parent_path());
    fs::path dir = program.parent_path();
    for (int up = 0; up < 3 && dir.has_relative_path(); ++up, dir = dir.parent_path()) {
        if (fs::is_regular_file(dir / "CMakeCache.txt", error)) {
            found.push_back(dir / VOCELLE_CPU_VARIANT_BUILD_DIR);
            break;
        }
    }
    return found;
}

std::vector<std::string> variantNames()
{
    std::vector<std::string> names;
    std::stringstream list(VOCELLE_CPU_VARIANT_LIST);
    for (std::string name; std::getline(list, name, ',');)
        names.push_back(name);
    return names;
}

// The first folder that holds any variant, and the variants in it with the
// score each gives this processor.
std::vector<CpuVariant::Candidate> candidates(fs::path& folder)
{
    const std::vector<std::string> names = variantNames();
    for (const fs::path& dir : folders()) {
        std::vector<CpuVariant::Candidate> found;
        for (const std::string& name : names) {
            const fs::path file = dir / ("libggml-cpu-" + name + ".so");
            std::error_code error;
            if (!fs::is_regular_file(file, error))
                continue;
            CpuVariant::Candidate candidate{name, 0};
            if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                using Score = int (*)();
                if (auto score = reinterpret_cast<Score>(dlsym(handle, "ggml_backend_score")))
                    candidate.score = score();
                dlclose(handle);
            } else {
                std::fprintf(stderr, "[Vocelle] %s\n", dlerror());
            }
            found.push_back(candidate);
        }
        if (!found.empty()) {
            folder = dir;
            return found;
        }
    }
    return {};
}

Loaded loadBest()
{
    Loaded loaded;
    fs::path folder;
    const std::vector<CpuVariant::Candidate> found = candidates(folder);
    const char* forced = std::getenv("VOCELLE_CPU_VARIANT");
    const CpuVariant::Choice choice = CpuVariant::choose(found, forced ? forced : "");
    if (!choice.note.empty())
        std::fprintf(stderr, "[Vocelle] %s; taking the best one instead\n", choice.note.c_str());
    if (choice.name.empty()) {
        std::string where;
        for (const fs::path& dir : folders())
            where += (where.empty() ? "" : ", ") + dir.string();
        std::fprintf(stderr, "[Vocelle] no build of the compute library's CPU code for this processor in %s\n",
                     where.c_str());
        return loaded;
    }
    const fs::path file = folder / ("libggml-cpu-" + choice.name + ".so");
    // The library announces every backend it loads; which one was taken is
    // shown in Diagnostics, and a start that ends early (no display, a bad
    // option) must say nothing but its reason. Warnings and errors still go out.
    ggml_log_set(
        [](ggml_log_level level, const char* text, void*) {
            if (level == GGML_LOG_LEVEL_WARN || level == GGML_LOG_LEVEL_ERROR)
                std::fputs(text, stderr);
        },
        nullptr);
    const bool registered = ggml_backend_load(file.c_str()) != nullptr;
    ggml_log_set(nullptr, nullptr);
    if (!registered) {
        std::fprintf(stderr, "[Vocelle] %s could not be loaded\n", file.c_str());
        return loaded;
    }
    loaded.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    loaded.name = choice.name;
    loaded.path = file.string();
    return loaded;
}

// Before main, so that every program linked with ggml (the application, the
// tests, the tools) finds its CPU backend registered.
__attribute__((constructor)) void loadAtStart()
{
    load();
}

} // namespace

const Loaded& load()
{
    static const Loaded loaded = loadBest();
    return loaded;
}

void* function(const char* symbol)
{
    const Loaded& loaded = load();
    void* address = loaded.handle ? dlsym(loaded.handle, symbol) : nullptr;
    if (!address) {
        std::fprintf(stderr, "[Vocelle] the compute library's CPU code has no %s\n", symbol);
        std::abort();
    }
    return address;
}

} // namespace CpuVariantLoader
