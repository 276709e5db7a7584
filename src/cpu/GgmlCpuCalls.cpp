// ggml's CPU functions that the speech engines, the language model, the
// tests and the tools call by name, forwarded to the variant loaded at start
// (the package build links no CPU code of its own). Code that calls another
// of ggml-cpu.h's functions fails to link in that build until it has a line
// here.
#include "cpu/CpuVariantLoader.h"

#include <ggml-cpu.h>

#define VOCELLE_FORWARD(result, fn, params, args)                                                         \
    result fn params                                                                                      \
    {                                                                                                     \
        static const auto target = reinterpret_cast<decltype(&fn)>(CpuVariantLoader::function(#fn));    \
        return target args;                                                                               \
    }

VOCELLE_FORWARD(void, ggml_cpu_init, (void), ())
VOCELLE_FORWARD(ggml_backend_t, ggml_backend_cpu_init, (void), ())
VOCELLE_FORWARD(bool, ggml_backend_is_cpu, (ggml_backend_t backend), (backend))
VOCELLE_FORWARD(void, ggml_backend_cpu_set_n_threads, (ggml_backend_t backend, int n_threads), (backend, n_threads))
VOCELLE_FORWARD(void, ggml_backend_cpu_set_threadpool, (ggml_backend_t backend, ggml_threadpool_t pool),
                (backend, pool))
VOCELLE_FORWARD(void, ggml_backend_cpu_set_abort_callback,
                (ggml_backend_t backend, ggml_abort_callback callback, void* data), (backend, callback, data))
VOCELLE_FORWARD(ggml_backend_reg_t, ggml_backend_cpu_reg, (void), ())
VOCELLE_FORWARD(struct ggml_threadpool*, ggml_threadpool_new, (struct ggml_threadpool_params * params), (params))
VOCELLE_FORWARD(void, ggml_threadpool_free, (struct ggml_threadpool * pool), (pool))
VOCELLE_FORWARD(int, ggml_threadpool_get_n_threads, (struct ggml_threadpool * pool), (pool))
VOCELLE_FORWARD(void, ggml_threadpool_pause, (struct ggml_threadpool * pool), (pool))
VOCELLE_FORWARD(void, ggml_threadpool_resume, (struct ggml_threadpool * pool), (pool))
VOCELLE_FORWARD(struct ggml_cplan, ggml_graph_plan,
                (const struct ggml_cgraph* graph, int n_threads, struct ggml_threadpool* pool),
                (graph, n_threads, pool))
VOCELLE_FORWARD(enum ggml_status, ggml_graph_compute, (struct ggml_cgraph * graph, struct ggml_cplan* plan),
                (graph, plan))
VOCELLE_FORWARD(enum ggml_status, ggml_graph_compute_with_ctx,
                (struct ggml_context * ctx, struct ggml_cgraph* graph, int n_threads), (ctx, graph, n_threads))
VOCELLE_FORWARD(const struct ggml_type_traits_cpu*, ggml_get_type_traits_cpu, (enum ggml_type type), (type))
VOCELLE_FORWARD(void, ggml_cpu_fp32_to_fp16, (const float* from, ggml_fp16_t* to, int64_t n), (from, to, n))
VOCELLE_FORWARD(void, ggml_cpu_fp16_to_fp32, (const ggml_fp16_t* from, float* to, int64_t n), (from, to, n))
VOCELLE_FORWARD(int, ggml_cpu_has_avx, (void), ())
VOCELLE_FORWARD(int, ggml_cpu_has_avx2, (void), ())
VOCELLE_FORWARD(int, ggml_cpu_has_avx_vnni, (void), ())
VOCELLE_FORWARD(int, ggml_cpu_has_f16c, (void), ())
VOCELLE_FORWARD(int, ggml_cpu_has_fma, (void), ())
VOCELLE_FORWARD(int, ggml_cpu_has_avx512, (void), ())
VOCELLE_FORWARD(int, ggml_cpu_has_avx512_vbmi, (void), ())
VOCELLE_FORWARD(int, ggml_cpu_has_avx512_vnni, (void), ())
VOCELLE_FORWARD(int, ggml_cpu_has_avx512_bf16, (void), ())
