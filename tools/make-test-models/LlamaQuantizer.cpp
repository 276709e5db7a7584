// The llama model quantised to Q4_K_M by llama.cpp's own quantiser, as the
// published instruction models are, so benchmarks time the kernels users run.
#include "ModelWriters.h"

#include <llama.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace TestModels {

bool quantizeLlama(const std::string& from, const std::string& to, std::string& error)
{
    llama_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    llama_backend_init();
    llama_model_quantize_params params = llama_model_quantize_default_params();
    params.ftype = LLAMA_FTYPE_MOSTLY_Q4_K_M;
    params.nthread = int(std::max(1u, std::thread::hardware_concurrency() / 2));
    const std::string partPath = to + ".part";
    const uint32_t status = llama_model_quantize(from.c_str(), partPath.c_str(), &params);
    llama_backend_free();
    if (status != 0) {
        std::remove(partPath.c_str());
        error = "cannot quantise " + from;
        return false;
    }
    if (std::rename(partPath.c_str(), to.c_str()) != 0) {
        std::remove(partPath.c_str());
        error = "cannot rename " + partPath;
        return false;
    }
    return true;
}

} // namespace TestModels
