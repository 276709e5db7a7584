#pragma once

// Shared by the tests that run ggml's CPU kernels directly.
#include "ggml-backend.h"
#include "ggml-cpu.h"

#include <string>

namespace GgmlTestSupport {

// The CPU device's buffer type for repacked weights, or null when this
// build or CPU has none.
inline ggml_backend_buffer_type_t repackedBufferType(ggml_backend_dev_t dev)
{
    auto getExtra = (ggml_backend_dev_get_extra_bufts_t)ggml_backend_reg_get_proc_address(
        ggml_backend_dev_backend_reg(dev), "ggml_backend_dev_get_extra_bufts");
    if (!getExtra)
        return nullptr;
    for (ggml_backend_buffer_type_t* b = getExtra(dev); b && *b; ++b)
        if (std::string(ggml_backend_buft_name(*b)) == "CPU_REPACK")
            return *b;
    return nullptr;
}

} // namespace GgmlTestSupport
