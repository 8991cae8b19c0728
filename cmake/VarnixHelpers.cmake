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

# Registers a test program that opens windows. It runs on an X server of
# its own, on a display no other test can take (scripts/private-display.sh),
# with its own HOME and support folder set up by the test itself.
function(varnix_add_gui_test name target)
  add_test(NAME ${name}
           COMMAND "${PROJECT_SOURCE_DIR}/scripts/private-display.sh" -- $<TARGET_FILE:${target}> ${ARGN})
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
