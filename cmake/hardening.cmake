# Hardening, as Debian builds its security software, of every target of the
# project (the program, the libraries, the tests and benchmarks), never of
# the third-party code a build compiles beside them (GoogleTest's source in
# the cross builds):
#
#   Linux     -fstack-protector-strong, -fstack-clash-protection,
#             -D_FORTIFY_SOURCE=3 (optimised builds: glibc checks only
#             there, and warns otherwise), -fcf-protection on x86, and the
#             links -z relro -z now (the relocations read-only, every symbol
#             bound at load) and PIE executables.
#   Windows   executables and DLLs for ASLR (--dynamicbase, and
#             --high-entropy-va on 64-bit) and DEP (--nxcompat), and
#             -fstack-protector-strong: the links are static, so its
#             runtime (libssp) goes inside and no DLL is added.
#
#   VARDHASH_HARDENING   ON by default; the browser build has nothing of it.
#
# Under the sanitizers FORTIFY is left out: their own checks replace it,
# and its checked copies would hide the calls that AddressSanitizer watches.
# Included before the subdirectories; vardhash_harden_project() is called
# once every target exists.
include(CheckCXXCompilerFlag)

option(VARDHASH_HARDENING "Build with stack protection, FORTIFY, CET, RELRO/BIND_NOW and PIE" ON)


# vardhash_hardening_flags(compile_var link_var): the flags for this
# toolchain, each one that the compiler takes.
function(vardhash_hardening_flags compile_var link_var)
  set(compile)
  set(link)
  set(x86 OFF)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
    set(x86 ON)
  endif()

  set(wanted -fstack-protector-strong)
  if(NOT WIN32)
    list(APPEND wanted -fstack-clash-protection)
    if(x86)
      list(APPEND wanted -fcf-protection)
    endif()
  endif()
  foreach(flag IN LISTS wanted)
    string(MAKE_C_IDENTIFIER "VARDHASH_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      list(APPEND compile ${flag})
    endif()
  endforeach()

  if(WIN32)
    # The stack protector's runtime (libssp) comes with the link's driver
    # flag; the links are static, so it is linked in.
    if(VARDHASH_HAS_fstack_protector_strong)
      list(APPEND link -fstack-protector-strong)
    endif()
    list(APPEND link -Wl,--dynamicbase -Wl,--nxcompat)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      list(APPEND link -Wl,--high-entropy-va)
    endif()
  else()
    if(NOT VARDHASH_SANITIZE)
      list(APPEND compile
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=3>)
    endif()
    list(APPEND link -Wl,-z,relro -Wl,-z,now)
  endif()
  set(${compile_var} ${compile} PARENT_SCOPE)
  set(${link_var} ${link} PARENT_SCOPE)
endfunction()

# vardhash_pie_link_option(var): how an executable is linked as PIE here:
# -pie, or nothing where the build's links say it already (-static-pie, the
# release's static programs) or where they are static without it (the
# cross builds' tests under qemu, which ship nothing): a -pie after
# -static-pie would make the program dynamic again, and one beside -static
# is not a link GCC makes soundly.
function(vardhash_pie_link_option var)
  set(option -pie)
  if(WIN32 OR CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static(-pie)?( |$)")
    set(option)
  endif()
  set(${var} ${option} PARENT_SCOPE)
endfunction()

# vardhash_harden_target(target compile link pie): the flags on one target;
# the link's only on what is linked; executables position-independent (the
# libraries' objects already are: library_objects.cmake).
function(vardhash_harden_target target compile link pie)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  target_compile_options(${target} PRIVATE ${compile})
  if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    target_link_options(${target} PRIVATE ${link})
  endif()
  if(type STREQUAL "EXECUTABLE" AND NOT WIN32)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_options(${target} PRIVATE ${pie})
  endif()
endfunction()

# vardhash_targets_under(dir out_var): the targets defined in dir and in
# its subdirectories that lie in the project's source tree.
function(vardhash_targets_under dir out_var)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirectories DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdirectory}" NORMALIZE inside)
    if(inside)
      vardhash_targets_under(${subdirectory} more)
      list(APPEND targets ${more})
    endif()
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# vardhash_harden_project(): every target of the project hardened.
function(vardhash_harden_project)
  if(NOT VARDHASH_HARDENING OR EMSCRIPTEN OR MSVC)
    return()
  endif()
  vardhash_hardening_flags(compile link)
  vardhash_pie_link_option(pie)
  vardhash_targets_under(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    vardhash_harden_target(${target} "${compile}" "${link}" "${pie}")
  endforeach()
  string(GENEX_STRIP "${compile}" shown)
  if(NOT compile STREQUAL shown)
    list(APPEND shown "-D_FORTIFY_SOURCE=3 (optimised builds)")
  endif()
  list(APPEND shown ${link} ${pie})
  list(JOIN shown " " shown)
  message(STATUS "Hardening every target: ${shown}")
endfunction()
