# The distribution's hardening, as dpkg-buildflags gives it to Debian's own
# packages: on Debian 12 the stronger stack protector, fortified C library
# calls, format-string checks, and read-only relocations bound at start
# (RELRO, BIND_NOW); later releases add what their dpkg adds. The package
# build takes it, and so does CI's test build, which is the build it packs
# (VOCELLE_HARDENING=ON in the environment of scripts/build); a developer's
# build does without, unless asked.
#
# The hardening flags are those that dpkg-buildflags gives with every
# hardening feature on and not with every one off: its optimisation, debug
# and path flags, and whatever the environment or a buildflags.conf adds,
# stay out (the build type and this project set those).
option(VOCELLE_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" OFF)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VOCELLE_HARDENING OR NOT DPKG_BUILDFLAGS)
  return()
endif()

function(_vocelle_hardening_flags kind out)
  foreach(setting IN ITEMS +all -all)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=hardening=${setting}"
              "${DPKG_BUILDFLAGS}" --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (configure with -DVOCELLE_HARDENING=OFF to build without the hardening)")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(flags${setting} ${flags})
  endforeach()
  list(REMOVE_ITEM flags+all ${flags-all})
  set(${out} ${flags+all} PARENT_SCOPE)
endfunction()

_vocelle_hardening_flags(CPPFLAGS _hardening_cpp)
_vocelle_hardening_flags(CFLAGS _hardening_c)
_vocelle_hardening_flags(CXXFLAGS _hardening_cxx)
_vocelle_hardening_flags(LDFLAGS _hardening_ld)

# Fortified calls need the optimiser, and would go round a sanitizer's own
# checks of the same calls (scripts/asan-tests builds with one).
if(CMAKE_C_FLAGS MATCHES "-fsanitize" OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  list(FILTER _hardening_cpp EXCLUDE REGEX "_FORTIFY_SOURCE")
endif()
set(_optimised "$<NOT:$<CONFIG:Debug>>")
foreach(flag IN LISTS _hardening_cpp)
  if(flag MATCHES "_FORTIFY_SOURCE")
    add_compile_options("$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,${_optimised}>:${flag}>")
  else()
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${flag}>")
  endif()
endforeach()
foreach(flag IN LISTS _hardening_c)
  add_compile_options("$<$<COMPILE_LANGUAGE:C>:${flag}>")
endforeach()
foreach(flag IN LISTS _hardening_cxx)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${flag}>")
endforeach()
add_link_options(${_hardening_ld})
list(JOIN _hardening_cxx " " _shown)
list(JOIN _hardening_ld " " _shown_ld)
message(STATUS "Hardening: ${_hardening_cpp} ${_shown} ${_shown_ld}")
