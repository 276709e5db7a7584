# ggml is built once, from the llama.cpp tree, and shared by llama, whisper and
# parakeet: two copies of ggml in one binary clash.
set(VOCELLE_DEPS_DIR "${CMAKE_SOURCE_DIR}/.deps" CACHE PATH "Unpacked third-party sources (scripts/setup)")
set(LLAMA_DIR   "${VOCELLE_DEPS_DIR}/llama.cpp")
set(WHISPER_DIR "${VOCELLE_DEPS_DIR}/whisper.cpp")

if(NOT EXISTS "${LLAMA_DIR}/CMakeLists.txt" OR NOT EXISTS "${WHISPER_DIR}/src/whisper.cpp")
  message(FATAL_ERROR "Third-party sources are missing: run scripts/setup first.")
endif()

# ggml's CPU code is built either for this machine's processor alone (the
# developers' default) or, with VOCELLE_CPU_VARIANTS, once for each processor
# level below as a loadable library, of which the program loads the best one
# the processor runs at start (src/cpu/CpuVariant.cpp; the environment
# variable VOCELLE_CPU_VARIANT forces one). That build is the one the package
# ships: nothing else in it is compiled for the build machine.
option(VOCELLE_CPU_VARIANTS "Build ggml's CPU code for several processor levels, chosen at run time" OFF)
# ggml's names for them, lowest first: x86-64, x86-64-v2, x86-64-v2 with AVX
# (Sandy and Ivy Bridge), x86-64-v3, x86-64-v3 with AVX-VNNI, and AVX-512
# (x86-64-v4), with VBMI and VNNI, and with BF16 too.
set(VOCELLE_CPU_VARIANT_LIST x64 sse42 sandybridge haswell alderlake skylakex icelake zen4)
# The package build keeps the folders it was built in out of what it
# installs (assertions carry their source file's path): the source tree,
# the pinned sources (wherever .deps really is) and the build folder, most
# specific last, become relative paths.
if(VOCELLE_CPU_VARIANTS)
  get_filename_component(_deps_real "${VOCELLE_DEPS_DIR}" REALPATH)
  add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/="
                      "-ffile-prefix-map=${_deps_real}/=.deps/"
                      "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
endif()

set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(GGML_BACKEND_DL ${VOCELLE_CPU_VARIANTS} CACHE BOOL "" FORCE)
set(GGML_CPU_ALL_VARIANTS ${VOCELLE_CPU_VARIANTS} CACHE BOOL "" FORCE)
set(GGML_CPU ON CACHE BOOL "" FORCE)
set(GGML_LLAMAFILE ON CACHE BOOL "" FORCE)
set(GGML_CUDA OFF CACHE BOOL "" FORCE)
set(GGML_VULKAN OFF CACHE BOOL "" FORCE)
set(GGML_METAL OFF CACHE BOOL "" FORCE)
set(GGML_OPENMP OFF CACHE BOOL "" FORCE)
set(GGML_BLAS OFF CACHE BOOL "" FORCE)
if(VOCELLE_CPU_VARIANTS)
  set(GGML_NATIVE OFF CACHE BOOL "" FORCE)
else()
  set(GGML_NATIVE ON CACHE BOOL "" FORCE)
endif()
set(GGML_CCACHE OFF CACHE BOOL "" FORCE)  # the project sets the launcher itself
set(GGML_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(GGML_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(LLAMA_BUILD_COMMON OFF CACHE BOOL "" FORCE)
set(LLAMA_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(LLAMA_BUILD_TOOLS OFF CACHE BOOL "" FORCE)
set(LLAMA_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(LLAMA_BUILD_SERVER OFF CACHE BOOL "" FORCE)
set(LLAMA_BUILD_APP OFF CACHE BOOL "" FORCE)
set(LLAMA_BUILD_UI OFF CACHE BOOL "" FORCE)
set(LLAMA_OPENSSL OFF CACHE BOOL "" FORCE)
set(LLAMA_CURL OFF CACHE BOOL "" FORCE)
set(LLAMA_ALL_WARNINGS OFF CACHE BOOL "" FORCE)
set(GGML_ALL_WARNINGS OFF CACHE BOOL "" FORCE)

if(VOCELLE_CPU_VARIANTS)
  # Loadable backends need ggml itself as shared libraries (one registry, one
  # CPU buffer type); llama stays static, like everything of ours.
  set(BUILD_SHARED_LIBS ON)
  add_subdirectory("${LLAMA_DIR}/ggml" "${CMAKE_BINARY_DIR}/third_party/llama.cpp/ggml" EXCLUDE_FROM_ALL SYSTEM)
  set(BUILD_SHARED_LIBS OFF)
endif()
add_subdirectory("${LLAMA_DIR}" "${CMAKE_BINARY_DIR}/third_party/llama.cpp" EXCLUDE_FROM_ALL SYSTEM)

find_package(Threads REQUIRED)

# whisper.cpp's two engines, compiled against the shared ggml.
file(STRINGS "${WHISPER_DIR}/CMakeLists.txt" _wv REGEX "set\\(WHISPER_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX MATCHALL "[0-9]+" _wv "${_wv}")
list(JOIN _wv "." WHISPER_UPSTREAM_VERSION)

# A copy of a third-party source with our patches (cmake/patches) applied in
# order; configure fails loudly when upstream moved what a patch changes.
# The copy is rewritten only when it changed, so nothing rebuilds needlessly.
function(vocelle_patched_source source copy)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" ${ARGN})
  set(fresh "${copy}.new")
  file(COPY_FILE "${source}" "${fresh}")
  foreach(patch IN LISTS ARGN)
    execute_process(COMMAND patch --quiet --force --fuzz=0 --no-backup-if-mismatch -r - "${fresh}" "${patch}"
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
      message(FATAL_ERROR "${source} changed upstream: review ${patch}\n${out}")
    endif()
  endforeach()
  file(READ "${fresh}" code)
  set(old "")
  if(EXISTS "${copy}")
    file(READ "${copy}" old)
  endif()
  if(NOT old STREQUAL code)
    file(RENAME "${fresh}" "${copy}")
  else()
    file(REMOVE "${fresh}")
  endif()
endfunction()

set(_patches "${CMAKE_CURRENT_LIST_DIR}/patches")

# whisper.cpp and parakeet.cpp compute their encoders without the caller's
# abort callback, so a live preview that is no longer wanted ran to the end of
# its encoder (up to a second for a long dictation) before the final
# transcription could start. The patches hand the callback to every graph.
#
# parakeet.cpp's relative-position shift also takes an intermediate view wider
# than its source, which this ggml's view bounds check rejects (an abort when
# the first state is created). The view is narrowed to the rows it reads; the
# result is unchanged.
set(whisper_SOURCE "${CMAKE_BINARY_DIR}/third_party/whisper.cpp")
vocelle_patched_source("${WHISPER_DIR}/src/whisper.cpp" "${whisper_SOURCE}"
  "${_patches}/whisper-abortable-graphs.patch")
#
# parakeet.cpp's greedy decoder built, allocated and computed a graph through
# the scheduler for every prediction and joint step, with fresh worker threads
# each time: about 2 ms a step for a few million multiply-adds. The decoder
# patch projects the encoder side of the joint for all frames inside the
# encoder graph, builds the two step graphs once per decode and runs them on
# the calling thread. Same tokens; the batched projection rounds differently.
#
# In the encoder, the attention's content scores multiplied a permuted,
# non-contiguous query, which the matrix kernel does not take: one dot product
# per score instead. The operands patch adds the position biases straight into
# contiguous head-major queries, scales and masks inside the softmax, and pads
# the depthwise convolution's input in one pass instead of four. The batch
# norm patch folds each convolution module's batch norm into its depthwise
# weights at load. The attention tiles patch pads the keys and relative
# positions of full attention to whole tiles of the matrix kernel (it takes
# row counts that are multiples of 4 only) and multiplies V by the
# probabilities the other way round, so no score product falls back to one
# dot product per value. These change rounding only.
#
# The joined-QKV patch joins each attention layer's Q, K and V weights into
# one matrix at load: one product and one quantisation of its input instead
# of three, and the graph takes views of the result. It also refuses a file
# that stores a tensor twice, which left another one unread (uninitialised)
# with the tensor count still matching.
#
# Full attention's scores multiplied every query by all 2*n_time - 1 relative
# positions, of which it reads n_time, then padded, rolled and copied the
# position scores to line them up with the keys, and passed the scores
# through memory for the sum, the softmax and the product with the values:
# at 60 s of audio the largest part of the encoder's time. The relative
# attention patch computes it in one operation, a few queries of a head at a
# time: content and position terms together over transposed keys and
# positions, each query reading only its own positions (no horizontal sums),
# then scale, mask and softmax, then the values, while the scores are still
# in the cache. Keys and positions are transposed sixteen frames at a time
# for it. The op is built for AVX-512, AVX2 and plain vectors and picks the
# widest the CPU has at run time. Rounding only.
# The convolutional subsampling in front of the encoder ran in the
# channel-outermost layout: a scalar loop per channel for the depthwise
# convolutions, an im2col copy plus a transposing copy around every product,
# and a first convolution of nine values per output that the matrix kernel
# summed with a full horizontal add each. The subsampling patch keeps the
# channels innermost: the first and the depthwise convolutions (with their
# bias, and ReLU) work on rows of channels, the 1x1 convolutions are plain
# products, and one copy at the end restores the layout of the projection.
# The operands are rounded to 16 bits where the old products rounded them.
#
# The convolution module went the same way: its gated linear unit (two
# nodes), a transposed, padded copy of the result, a depthwise convolution
# over time with one scalar sum per channel and frame, then its bias. The
# depthwise patch takes the gate, the convolution and the bias in one pass
# over the channels-innermost input. Both patches give the same bits as
# before: the sums are taken in the order, and rounded or fused the way, of
# the kernels they replace. The residual patch adds each feed-forward
# module's halved output to its input in one node instead of a scale and an
# add (two barriers and passes fewer per module; same bits).
#
# The log-mel front end took a recursive transform per frame, with a copy of
# the even and odd samples at every level, and weighted all 257 bins with
# every one of the 128 filters, which weight a few bins each, and then
# normalised each channel in passes down a column of the frames. The mel
# patch runs the same butterflies level by level in place, adds only the
# groups of bins a filter weights (the others added zeros) and normalises a
# frame's row at a time: the same bits, in about a third of the time.
#
# The keys and relative positions of full attention were turned frames-last
# one value at a time (about 20 ms of compute per 10 s of audio). On CPUs with
# AVX-512 the transpose patch turns sixteen frames by sixteen values in the
# registers; the same values in the same places.
#
# The convolution module's gate took the C library's expf once per channel
# and frame (about 3 % of the compute). The gate patch runs the library's own
# algorithm (a table of 2^(i/32) and a cubic, in double precision) in AVX-512
# lanes, which gave the same bits as glibc's expf for every third float of
# magnitude below 88; gates of magnitude 88 or more, where expf over- or
# underflows, stay with the scalar loop.
#
# The relative attention added the two position biases to its queries one
# value at a time, stalled on each load of a query row it had not read yet
# (a tenth of the operation's time); the queries patch adds sixteen at a time.
#
# The subsampling's depthwise convolutions cleared each output position's
# channels, then read and wrote them back once per tap and once for the
# bias. The registers patch keeps 64 channels' sums in registers over the
# nine taps and stores them once, with the same fused steps in the same order.
# The convolution module's depthwise convolution over time does the same
# (conv-module-registers patch), its products and sums still rounded apart.
#
# The first subsampling convolution gathered the nine inputs of each output
# position with bounds checks and reloaded the nine taps for each group of
# sixteen channels; the rows patch pads the thread's input rows with zeros
# and holds sixteen channels' taps in registers over a whole row of outputs,
# with the same products and sums.
#
# Each new length of audio made a new encoder scheduler and compute buffer,
# and the encoder then paid a page fault for each page it wrote: 10 s took a
# third longer on 8 threads when the length changed between calls, as it does
# with every utterance. The buffers patch plans a shorter input again within
# the buffers it has and makes new ones only for a longer input.
#
# Each layer projected the relative positions of every input (a product of a
# 1024-square weight by 2n - 1 positions, about 8 % of the encoder's work) and
# transposed them. They depend on the length alone, and a shorter input's
# positions are the middle of a longer one's: the position-projections patch
# keeps them, as the attention reads them, from the longest input so far (up
# to 20 s, about 50 MB) and gives shorter inputs a view of them.
#
# A whole take went through the encoder in one pass, so its buffers grew
# with the take (gigabytes for twenty minutes) and full attention made the
# time grow faster than the length. The chunked-decode patch adds chunk
# parameters to parakeet_full_params (its params patch, on parakeet.h): a
# take longer than one window of left context + chunk + right context
# frames is encoded a window at a time, one chunk apart, from the mel
# spectrogram of the whole take, and the decoder carries on through each
# chunk where the last one ended (prediction state, frame, symbols emitted
# for the frame). A window's attention mask counts the window's own real
# frames. It also takes the maximum number of symbols per frame as a
# parameter. A take of one window or less decodes as before.
#
# The encoder-output patch lets a caller read the last input's encoder
# output, which the side-by-side benchmark (bench/peer) checks another
# runtime's graph against.
#
# Below AVX2 (the x86-64 baseline, SSE4.2 and AVX levels) the operations
# above took their plain code. The SSE and AVX paths patch gives them forms
# of their own, chosen at run time like the others: the relative attention
# in four lanes with SSE2 (the plain code's sixteen-lane vectors take four
# registers each and left too few for a tile) or in AVX's eight without
# FMA, and the first subsampling convolution the same way (the plain code's
# bits); the subsampling's depthwise convolutions with fmaf's result in
# SSE2 (the product exact in double precision, the sum rounded to odd there,
# then to float: the same bits, without the C library's change of rounding
# mode per call where the processor has no FMA); and the subsampling's 1x1
# convolutions, whose 16-bit product ggml takes with a scalar dot product
# per output there, as a vector product of the operands rounded to 16 bits
# (rounding only).
set(parakeet_SOURCE "${CMAKE_BINARY_DIR}/third_party/parakeet.cpp")
vocelle_patched_source("${WHISPER_DIR}/src/parakeet.cpp" "${parakeet_SOURCE}"
  "${_patches}/parakeet-relpos-view.patch" "${_patches}/parakeet-abortable-graphs.patch"
  "${_patches}/parakeet-decoder-steps.patch" "${_patches}/parakeet-encoder-operands.patch"
  "${_patches}/parakeet-fold-batch-norm.patch" "${_patches}/parakeet-attention-tiles.patch"
  "${_patches}/parakeet-pointwise-weights.patch" "${_patches}/parakeet-joined-qkv.patch"
  "${_patches}/parakeet-relpos-attention.patch"
  "${_patches}/parakeet-subsampling-channels.patch" "${_patches}/parakeet-conv-module-depthwise.patch"
  "${_patches}/parakeet-ffn-residual.patch"
  "${_patches}/parakeet-mel-front-end.patch" "${_patches}/parakeet-transpose-registers.patch"
  "${_patches}/parakeet-gate-vectors.patch" "${_patches}/parakeet-attention-queries.patch"
  "${_patches}/parakeet-subsampling-registers.patch" "${_patches}/parakeet-conv-module-registers.patch"
  "${_patches}/parakeet-first-conv-rows.patch"
  "${_patches}/parakeet-encoder-buffers.patch" "${_patches}/parakeet-position-projections.patch"
  "${_patches}/parakeet-cpu-level.patch" "${_patches}/parakeet-chunked-decode.patch"
  "${_patches}/parakeet-encoder-output.patch" "${_patches}/parakeet-sse-avx-paths.patch")
# The engines' headers, parakeet.h with the chunked decode's parameters.
set(VOCELLE_WHISPER_INCLUDE "${CMAKE_BINARY_DIR}/third_party/include")
file(MAKE_DIRECTORY "${VOCELLE_WHISPER_INCLUDE}")
vocelle_patched_source("${WHISPER_DIR}/include/whisper.h" "${VOCELLE_WHISPER_INCLUDE}/whisper.h")
vocelle_patched_source("${WHISPER_DIR}/include/parakeet.h" "${VOCELLE_WHISPER_INCLUDE}/parakeet.h"
  "${_patches}/parakeet-chunked-decode-params.patch")

# ggml's workers spin at the barrier after every operation. On a desktop
# where other programs run, one preempted worker then holds up all the others
# for a whole scheduler slice at each of thousands of barriers, and the
# spinners keep the scheduler from moving it to a core of theirs: speech
# recognition ran 25 times slower with one core busy. The patch spins
# briefly and then sleeps on a futex; each thread shortens its spin while the
# waits outlast it (a busy machine) and keeps the full spin on a quiet one.
#
# The layer norms of the speech encoders (norm, then weight, then bias) are
# three graph nodes with a barrier after each; the fused layer norm patch
# computes them in one pass, like ggml's own RMS norm and weight fusion
# (Whisper's encoder and decoder take it too; rounding only).
# The vectors patch takes the fused layer norm's row sum in vector lanes
# (still in double precision; it was one chain of dependent scalar additions)
# and its weight and bias a vector at a time with the same operations.
# ggml's layer norm hands the rows to the threads in turn (thread i takes rows
# i, i + n, ...) while the element-wise operations before it give each thread
# one run of rows; the own-rows patch gives the norm's threads the same runs
# (and the products' quantization the same, own-columns patch), so that each
# reads what it wrote from its own core's cache: 5 % less time for speech on
# two threads, the same values.
set(_ggml_cpu_fixed "${CMAKE_BINARY_DIR}/third_party/ggml-cpu.c")
vocelle_patched_source("${LLAMA_DIR}/ggml/src/ggml-cpu/ggml-cpu.c" "${_ggml_cpu_fixed}"
  "${_patches}/ggml-barrier-sleep.patch" "${_patches}/ggml-fused-layer-norm.patch"
  "${_patches}/ggml-layer-norm-vectors.patch" "${_patches}/ggml-layer-norm-own-rows.patch")
#
# The encoders' matrix products are q8_0 weights times f32 activations. On a
# CPU with 512-bit VNNI (checked at run time) the repack patch stores q8_0
# weights in groups of 16 rows at load, so that one instruction multiplies 16
# rows by 4 activation values, where the generic kernel takes 256-bit steps
# with a scale multiply per block for each row and column pair. Parakeet's
# pointwise convolution weights are placed like the other product weights
# (parakeet-pointwise-weights.patch) so that they take it too. Same integer
# block sums; the float sums are added in another order. The flat-columns
# patch finds each output column of a plain two-dimensional product without
# the three 64-bit divisions per column and tile the general case takes.
# The wide-tiles patch multiplies two row groups by six columns per call, so
# that each broadcast of activation bytes feeds two multiplies and the
# integer sums form independent chains; each output keeps the float
# operations of the 16-row kernel, in the same order (the same bits). The
# activation-pass patch quantizes each activation row and sums its blocks in
# one vectorised pass, dividing out 16 blocks' scales at a time, to the
# values ggml's own q8_0 quantization gives. The guided-chunks patch shrinks
# the chunks the threads claim as the work left does, so that they end within
# one small chunk of each other without claiming many more. The avx2 patch
# gives the same layout 256-bit kernels for processors (or forced variants)
# without 512-bit VNNI: AVX-VNNI's vpdpbusd on 8 rows, or AVX2's vpmaddubsw
# on the weights' magnitudes and vpmaddwd, whose block of 8 rows by 5 columns
# is written out in assembly (GCC's code for the loop took a tenth longer);
# the same bits as the 512-bit kernel. The sse patch gives the levels below
# AVX2 (x86-64, SSE4.2, AVX), whose products took ggml's plain dot products
# (scalar below AVX), 128-bit kernels: a quarter group's weights widened to
# 16 bits as they are loaded and multiplied by pmaddwd against activations
# kept in 16 bits (SSSE3's pmaddubsw does no more per instruction than that
# and needs two sign steps), the four quarters of a block while the block's
# activations are in the cache, six columns per call. Without FMA, each
# output takes the fused multiply-add's result, from double precision (the
# same bits as the other kernels). The sse-steps patch writes a quarter's
# eight steps over a tile of six columns out in assembly (GCC's code copied
# each sum after every add and reloaded the columns' pointers) and takes that
# result in fewer steps: the four lanes in one vector of doubles with AVX,
# and one check for a midpoint left (a sum in the floats' subnormal range is
# exact in double precision, so it needs none); a sum on a midpoint (rare)
# is put right with its own rounding error instead of the C library's fmaf,
# which without FMA changes the rounding mode on every call. Same bits; the
# 128-bit products ran about 1.4 times as fast.
set(_ggml_repack_fixed "${CMAKE_BINARY_DIR}/third_party/repack.cpp")
vocelle_patched_source("${LLAMA_DIR}/ggml/src/ggml-cpu/repack.cpp" "${_ggml_repack_fixed}"
  "${_patches}/ggml-repack-q8_0-avx512.patch" "${_patches}/ggml-repack-q8_0-flat-columns.patch"
  "${_patches}/ggml-repack-q8_0-wide-tiles.patch" "${_patches}/ggml-repack-q8_0-activation-pass.patch"
  "${_patches}/ggml-repack-q8_0-own-columns.patch" "${_patches}/ggml-repack-q8_0-guided-chunks.patch"
  "${_patches}/ggml-repack-q8_0-avx2.patch" "${_patches}/ggml-repack-q8_0-sse.patch"
  "${_patches}/ggml-repack-q8_0-sse-steps.patch")
#
# Copy-aware decoding takes a drafted token only when the batch that checked
# it gave it the logits a step of its own would, so one token's row must come
# out the same alone and in a batch of up to a few dozen rows, on the fast
# kernels. Repacked Q4_K weights take a four-row kernel for the rows in
# groups of four and a one-row kernel for the rest; the row sums patch makes
# the one-row kernel add the scaled sums of each two sub-blocks as the
# four-row kernel does, not once per block (same integer sums, same
# quantized activations, so the same bits). The attention patch sends a
# single query through the per-row kernel that small batches take (instead
# of splitting a long cache among the threads and merging the parts). The
# tiled patch leaves batches of fewer than 32 rows to the per-row dot
# products for K-quant weights that are not repacked (Q6_K on x86).
# With AVX-512 the row kernel patch takes the language model's case (f16
# cache, heads of 128, no soft-capping or position bias) sixteen cells at a
# time: scores, the block's maximum, one vector exp, and the values added in
# f32 registers, where the generic loop took a scalar exp and an f16
# multiply-add per cell. The blocks start at fixed cells, so a row still
# gives the same bits alone, in a batch and on any number of threads. With
# AVX2, FMA and F16C (x86-64-v3) the second row kernel patch does the same in
# 256-bit vectors, over the same blocks of cells.
set(_ggml_ops_fixed "${CMAKE_BINARY_DIR}/third_party/ops.cpp")
vocelle_patched_source("${LLAMA_DIR}/ggml/src/ggml-cpu/ops.cpp" "${_ggml_ops_fixed}"
  "${_patches}/ggml-attention-row-invariant.patch" "${_patches}/ggml-attention-row-kernel.patch"
  "${_patches}/ggml-attention-row-kernel-avx2.patch")
set(_ggml_repack_x86_fixed "${CMAKE_BINARY_DIR}/third_party/repack-x86.cpp")
vocelle_patched_source("${LLAMA_DIR}/ggml/src/ggml-cpu/arch/x86/repack.cpp" "${_ggml_repack_x86_fixed}"
  "${_patches}/ggml-repack-q4_K-row-sums.patch")
#
# The Q6_K dot product takes the output layer and the Q6_K layers of every
# token. On a CPU with 512-bit VNNI the dot patch runs the AVX2 kernel's
# steps 64 bytes at a time and scales and adds each register's pair sums in
# one vpdpwssd (with GFNI, one affine bit operation puts each register's high
# bits in place); the integer lanes and the float operations stay those of
# the AVX2 kernel (the same bits). Its includes name the headers found on the
# include path, as the copy lives outside its folder. Without AVX, ggml
# quantized the activations of 8-bit products with other rounding than with
# it (x times 1 / scale, rounded half away from zero, where the AVX code
# rounds x times 127 / max to even); the quantize patch gives the AVX code's
# values there too, in SSE2 vectors, so that every level computes the same
# activations from the same values.
set(_ggml_quants_x86_fixed "${CMAKE_BINARY_DIR}/third_party/quants-x86.c")
vocelle_patched_source("${LLAMA_DIR}/ggml/src/ggml-cpu/arch/x86/quants.c" "${_ggml_quants_x86_fixed}"
  "${_patches}/ggml-q6_K-dot-avx512.patch" "${_patches}/ggml-q8_0-quantize-sse2.patch")
set(_ggml_tiled_fixed "${CMAKE_BINARY_DIR}/third_party/tiled.cpp")
vocelle_patched_source("${LLAMA_DIR}/ggml/src/ggml-cpu/tiled/tiled.cpp" "${_ggml_tiled_fixed}"
  "${_patches}/ggml-tiled-small-batches.patch")
# The CPU code's targets: ggml-cpu, or one per processor level. ggml builds a
# variant for every level it knows; those not in the list above are left
# empty (a stub that loads nothing), so that they cost no build time and are
# neither loaded nor installed.
if(VOCELLE_CPU_VARIANTS)
  set(VOCELLE_CPU_TARGETS)
  foreach(variant IN LISTS VOCELLE_CPU_VARIANT_LIST)
    list(APPEND VOCELLE_CPU_TARGETS ggml-cpu-${variant})
  endforeach()
  get_directory_property(_ggml_targets DIRECTORY "${LLAMA_DIR}/ggml/src" BUILDSYSTEM_TARGETS)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/third_party/unused-cpu-variant.c"
       CONTENT "/* a processor level this build leaves out */\n")
  foreach(target IN LISTS _ggml_targets)
    if(target MATCHES "^ggml-cpu-[^-]+$" AND NOT target IN_LIST VOCELLE_CPU_TARGETS)
      set_property(TARGET ${target} PROPERTY SOURCES "${CMAKE_BINARY_DIR}/third_party/unused-cpu-variant.c")
      set_property(TARGET ${target} PROPERTY LINK_LIBRARIES "")
    endif()
  endforeach()
else()
  set(VOCELLE_CPU_TARGETS ggml-cpu)
endif()
list(GET VOCELLE_CPU_TARGETS 0 _ggml_cpu_first)
# llamafile's tiled float kernels (the 16- and 32-bit products: Whisper's
# weights, Parakeet's subsampling and attention) keep a tile of accumulators
# in registers only when the compiler unrolls their loops over the tile
# completely, which GCC does at -O3 but not at this build's -O2: each
# multiply-add then loaded and stored its accumulator on the stack, and the
# products ran two to three times slower. Same operations in the same order.
set_source_files_properties("${LLAMA_DIR}/ggml/src/ggml-cpu/llamafile/sgemm.cpp"
  TARGET_DIRECTORY ${_ggml_cpu_first} PROPERTIES COMPILE_OPTIONS "-O3")
# Every variant compiles the patched copies in place of the originals.
foreach(target IN LISTS VOCELLE_CPU_TARGETS)
  target_include_directories(${target} PRIVATE "${LLAMA_DIR}/ggml/src/ggml-cpu/tiled")
  get_target_property(_ggml_cpu_sources ${target} SOURCES)
  foreach(pair "ggml-cpu/ggml-cpu.c=${_ggml_cpu_fixed}" "ggml-cpu/repack.cpp=${_ggml_repack_fixed}"
               "ggml-cpu/ops.cpp=${_ggml_ops_fixed}" "ggml-cpu/tiled/tiled.cpp=${_ggml_tiled_fixed}"
               "ggml-cpu/arch/x86/repack.cpp=${_ggml_repack_x86_fixed}"
               "ggml-cpu/arch/x86/quants.c=${_ggml_quants_x86_fixed}")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 original)
    list(GET pair 1 patched)
    list(FIND _ggml_cpu_sources "${original}" at)
    if(at GREATER -1)
      list(REMOVE_AT _ggml_cpu_sources ${at})
      list(APPEND _ggml_cpu_sources "${patched}")
    elseif(NOT original MATCHES "/x86/")
      message(FATAL_ERROR "${target} no longer compiles ${original}: review cmake/ThirdParty.cmake")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${_ggml_cpu_sources})
endforeach()


foreach(engine whisper parakeet)
  add_library(${engine} STATIC "${${engine}_SOURCE}")
  target_include_directories(${engine} SYSTEM PUBLIC "${VOCELLE_WHISPER_INCLUDE}")
  target_include_directories(${engine} PRIVATE "${WHISPER_DIR}/src")
  target_compile_features(${engine} PUBLIC cxx_std_17)
  target_link_libraries(${engine} PUBLIC ggml Threads::Threads)
  set_target_properties(${engine} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${engine} PRIVATE -w)
endforeach()
target_compile_definitions(whisper PRIVATE WHISPER_VERSION="${WHISPER_UPSTREAM_VERSION}")
target_compile_definitions(parakeet PRIVATE PARAKEET_VERSION="${WHISPER_UPSTREAM_VERSION}")
