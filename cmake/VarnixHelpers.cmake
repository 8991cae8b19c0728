# Shared helpers for the component folders.

# The build folder mirrors the installed support folder, so that programs
# and tests run from the build tree find their data with
# VARNIXRIP_SUPPORT_DIR=${VARNIX_STAGE_SUPPORT_DIR}.
set(VARNIX_STAGE_SUPPORT_DIR "${CMAKE_BINARY_DIR}/support" CACHE INTERNAL "")
file(MAKE_DIRECTORY "${VARNIX_STAGE_SUPPORT_DIR}")

# Scratch space for tests; each test makes its own folder below it.
set(VARNIX_TEST_SCRATCH_DIR "${CMAKE_BINARY_DIR}/test-scratch" CACHE INTERNAL "")
file(MAKE_DIRECTORY "${VARNIX_TEST_SCRATCH_DIR}")

# The interpreter always lets jobs read and write its temporary folder
# (TMPDIR, else /tmp). Tests that check what a job may not touch point
# TMPDIR at a folder of their own, so that the answer does not depend on
# whether the build tree itself lies under /tmp.
set(VARNIX_TEST_TMP_DIR "${CMAKE_BINARY_DIR}/test-tmp" CACHE INTERNAL "")
file(MAKE_DIRECTORY "${VARNIX_TEST_TMP_DIR}")

# The program's private folder below the install prefix: its shared
# libraries and the uninstaller's removal programs. Programs in bin/ reach
# it by a relative path; the polkit policy names the removal programs by
# the full one.
include(GNUInstallDirs)
set(VARNIX_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}/varnixrip" CACHE STRING
    "Folder of the program's shared libraries, below the prefix")
if(IS_ABSOLUTE "${VARNIX_INSTALL_LIBDIR}")
  set(VARNIX_INSTALL_FULL_LIBDIR "${VARNIX_INSTALL_LIBDIR}")
else()
  set(VARNIX_INSTALL_FULL_LIBDIR "${CMAKE_INSTALL_PREFIX}/${VARNIX_INSTALL_LIBDIR}")
endif()

set(VARNIX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Every test is named "<folder>.<name>" after its folder below tests/, so
# that `ctest -R <folder>` runs exactly that folder's tests; the test
# layout.test_names_carry_their_folder holds every name to that. The
# helpers below add the prefix: a test folder registers its tests through
# them, never with add_test or gtest_discover_tests directly.

# The folder below tests/ of the calling CMakeLists.txt.
function(varnix_test_folder out)
  file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "/.*" "" folder "${relative}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# One test: varnix_add_test(<name> COMMAND <command> [argument ...]
#                           [PROPERTIES <property> <value> ...])
function(varnix_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "COMMAND;PROPERTIES")
  varnix_test_folder(folder)
  add_test(NAME ${folder}.${name} COMMAND ${arg_COMMAND})
  if(arg_PROPERTIES)
    set_tests_properties(${folder}.${name} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

# Each test of a Google Test program, as "<folder>.<Suite>.<Test>" (PREFIX
# puts a part of its own after the folder); the other arguments are
# gtest_discover_tests' own.
function(varnix_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "")
  varnix_test_folder(folder)
  gtest_discover_tests(${target} TEST_PREFIX "${folder}.${arg_PREFIX}" ${arg_UNPARSED_ARGUMENTS})
endfunction()

# A test program that opens windows: varnix_add_gui_test(<name> <target>
# [argument ...] [SCREEN <width>x<height>x<depth>] [PROPERTIES ...]). It runs
# on an X server of its own, on a display no other test can take
# (scripts/private-display.sh), with a screen of 1280x1024x24 unless SCREEN
# says otherwise, and with its own HOME and support folder set up by the
# test itself.
function(varnix_add_gui_test name target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SCREEN" "PROPERTIES")
  set(server_options)
  if(arg_SCREEN)
    set(server_options -screen 0 ${arg_SCREEN})
  endif()
  varnix_add_test(${name}
    COMMAND "${PROJECT_SOURCE_DIR}/scripts/private-display.sh" ${server_options} --
            $<TARGET_FILE:${target}> ${arg_UNPARSED_ARGUMENTS}
    PROPERTIES ${arg_PROPERTIES})
endfunction()

# Makes a PDF document of the support folder from our own PostScript source
# with Debian's ps2pdf (our interpreter library has no PDF writer); the
# fixed date keeps the bytes the same from build to build.
function(varnix_ps_to_pdf source output comment)
  find_program(VARNIX_PS2PDF NAMES ps2pdf REQUIRED)
  get_filename_component(folder "${output}" DIRECTORY)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1704067200
            "${VARNIX_PS2PDF}" -dSAFER "${source}" "${output}"
    DEPENDS "${source}"
    COMMENT "${comment}"
    VERBATIM)
endfunction()
