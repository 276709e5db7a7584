#pragma once

#include <string>

// The package build's loader of ggml's CPU code (VOCELLE_CPU_VARIANTS).
namespace CpuVariantLoader {

struct Loaded {
    std::string name; // empty when nothing could be loaded
    std::string path;
    void* handle = nullptr;
};

// Chooses and loads the variant the first time (at start: a constructor
// calls it before main) and registers it with ggml as its CPU backend.
const Loaded& load();

// A function of the loaded variant; ends the program when there is none.
void* function(const char* symbol);

} // namespace CpuVariantLoader
