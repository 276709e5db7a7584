# ggml is built once, from the llama.cpp tree, and shared by llama, whisper and
# parakeet: two copies of ggml in one binary clash.
set(VOCELLE_DEPS_DIR "${CMAKE_SOURCE_DIR}/.deps" CACHE PATH "Unpacked third-party sources (scripts/setup)")
set(LLAMA_DIR   "${VOCELLE_DEPS_DIR}/llama.cpp")
set(WHISPER_DIR "${VOCELLE_DEPS_DIR}/whisper.cpp")

if(NOT EXISTS "${LLAMA_DIR}/CMakeLists.txt" OR NOT EXISTS "${WHISPER_DIR}/src/whisper.cpp")
  message(FATAL_ERROR "Third-party sources are missing: run scripts/setup first.")
endif()

set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(GGML_BACKEND_DL OFF CACHE BOOL "" FORCE)
set(GGML_CPU ON CACHE BOOL "" FORCE)
set(GGML_CUDA OFF CACHE BOOL "" FORCE)
set(GGML_VULKAN OFF CACHE BOOL "" FORCE)
set(GGML_METAL OFF CACHE BOOL "" FORCE)
set(GGML_OPENMP OFF CACHE BOOL "" FORCE)
set(GGML_BLAS OFF CACHE BOOL "" FORCE)
set(GGML_NATIVE ON CACHE BOOL "" FORCE)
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

add_subdirectory("${LLAMA_DIR}" "${CMAKE_BINARY_DIR}/third_party/llama.cpp" EXCLUDE_FROM_ALL SYSTEM)

find_package(Threads REQUIRED)

# whisper.cpp's two engines, compiled against the shared ggml.
file(STRINGS "${WHISPER_DIR}/CMakeLists.txt" _wv REGEX "set\\(WHISPER_VERSION_(MAJOR|MINOR|PATCH) ")
string(REGEX MATCHALL "[0-9]+" _wv "${_wv}")
list(JOIN _wv "." WHISPER_UPSTREAM_VERSION)

# parakeet.cpp's relative-position shift takes an intermediate view wider than
# its source, which this ggml's view bounds check rejects (an abort when the
# first state is created). The view is narrowed to the rows it reads; the
# result is unchanged.
set(_parakeet_src "${WHISPER_DIR}/src/parakeet.cpp")
set(_parakeet_fixed "${CMAKE_BINARY_DIR}/third_party/parakeet.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_parakeet_src}")
file(READ "${_parakeet_src}" _parakeet_code)
set(_view_from "n_frame, pos_window, n_head_cur,")
string(FIND "${_parakeet_code}" "${_view_from}" _view_at)
if(_view_at EQUAL -1)
  message(FATAL_ERROR "parakeet.cpp changed: review the relative-position view fix in ${CMAKE_CURRENT_LIST_FILE}")
endif()
string(REPLACE "${_view_from}" "n_frame, content_scores->ne[1], n_head_cur," _parakeet_code "${_parakeet_code}")
set(_parakeet_old "")
if(EXISTS "${_parakeet_fixed}")
  file(READ "${_parakeet_fixed}" _parakeet_old)
endif()
if(NOT _parakeet_old STREQUAL _parakeet_code)
  file(WRITE "${_parakeet_fixed}" "${_parakeet_code}")
endif()
set(whisper_SOURCE "${WHISPER_DIR}/src/whisper.cpp")
set(parakeet_SOURCE "${_parakeet_fixed}")

foreach(engine whisper parakeet)
  add_library(${engine} STATIC "${${engine}_SOURCE}")
  target_include_directories(${engine} SYSTEM PUBLIC "${WHISPER_DIR}/include")
  target_include_directories(${engine} PRIVATE "${WHISPER_DIR}/src")
  target_compile_features(${engine} PUBLIC cxx_std_17)
  target_link_libraries(${engine} PUBLIC ggml Threads::Threads)
  set_target_properties(${engine} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${engine} PRIVATE -w)
endforeach()
target_compile_definitions(whisper PRIVATE WHISPER_VERSION="${WHISPER_UPSTREAM_VERSION}")
target_compile_definitions(parakeet PRIVATE PARAKEET_VERSION="${WHISPER_UPSTREAM_VERSION}")
