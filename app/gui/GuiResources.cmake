# Build steps of the support folder's resources. Each lands in the staged
# support folder of the build tree and is installed into the support folder.
set(gui_stage_resources "${VARNIX_STAGE_SUPPORT_DIR}/Resources")
set(gui_stage_language "${VARNIX_STAGE_SUPPORT_DIR}/Language")
set(gui_stage_data "${VARNIX_STAGE_SUPPORT_DIR}/Data")

# ImageMagick's own program; a "convert" earlier on PATH may be something else.
find_program(VARNIX_IM_CONVERT NAMES convert-im6.q16 convert-im6 convert
             PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(VARNIX_GS NAMES gs REQUIRED)
find_program(VARNIX_ZIP NAMES zip REQUIRED)
find_program(VARNIX_XGETTEXT NAMES xgettext REQUIRED)
find_program(VARNIX_MSGFMT NAMES msgfmt REQUIRED)
find_program(VARNIX_MSGMERGE NAMES msgmerge REQUIRED)
find_program(VARNIX_MSGEN NAMES msgen REQUIRED)
find_program(VARNIX_SED NAMES sed REQUIRED)
set(VARNIX_TANGO_DIR "/usr/share/icons/Tango" CACHE PATH "Tango icon theme folder")

# ---- theme archive ---------------------------------------------------------
set(theme_zip "${gui_stage_resources}/default-theme.zip")
add_custom_command(
  OUTPUT "${theme_zip}"
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/theme/make-theme.sh" "${theme_zip}"
          "${CMAKE_CURRENT_BINARY_DIR}/theme-work" "${VARNIX_TANGO_DIR}"
          "${VARNIX_GS}" "${VARNIX_IM_CONVERT}"
  DEPENDS theme/make-theme.sh theme/theme-art.ps theme/tango-icons.txt
          theme/drawn-pictures.txt
  COMMENT "Building the theme archive"
  VERBATIM)

# ---- XML resources ---------------------------------------------------------
set(xrc_zip "${gui_stage_resources}/default-xrc.zip")
add_custom_command(
  OUTPUT "${xrc_zip}"
  COMMAND ${CMAKE_COMMAND} -E rm -f "${xrc_zip}"
  COMMAND "${VARNIX_ZIP}" -q -X -j "${xrc_zip}" "${CMAKE_CURRENT_SOURCE_DIR}/xrc/roaminformation.xrc"
  DEPENDS xrc/roaminformation.xrc
  COMMENT "Building the XML resource archive"
  VERBATIM)

# ---- translations ----------------------------------------------------------
# "Framework" holds the texts of the shared window classes, "VarnixRIP"
# every other text of the main program. Templates are extracted from the
# sources at build time; the German catalogues are ours, merged with the
# fresh template so new texts show in English until they are translated;
# the English catalogues are made from the templates.
set(widgets_dir "${PROJECT_SOURCE_DIR}/app/widgets")
set(framework_sources
  ${widgets_dir}/TarnArt.cpp
  ${widgets_dir}/RoamFrame.cpp
  ${widgets_dir}/NameTables.cpp
  ${widgets_dir}/SmallControls.cpp
  ${widgets_dir}/SmallWindows.cpp)
# The uninstaller loads the main program's catalogue: its texts are in it.
file(GLOB_RECURSE app_sources CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/app/*.cpp" "${PROJECT_SOURCE_DIR}/app/*.h"
  "${PROJECT_SOURCE_DIR}/uninstaller/*.cpp" "${PROJECT_SOURCE_DIR}/uninstaller/*.h")
set(varnixrip_sources ${app_sources})
list(REMOVE_ITEM varnixrip_sources ${framework_sources})
list(SORT varnixrip_sources)

set(xgettext_args --language=C++ --from-code=UTF-8 --keyword=_ --keyword=wxTRANSLATE
    --keyword=wxPLURAL:1,2 --keyword=wxGETTEXT_IN_CONTEXT:1c,2 --add-comments=TRANSLATORS:
    --package-name=VarnixRIP --no-location --sort-output)
set(gui_mo_files)
foreach(domain VarnixRIP Framework)
  if(domain STREQUAL "Framework")
    set(sources ${framework_sources})
  else()
    set(sources ${varnixrip_sources})
  endif()
  set(pot "${CMAKE_CURRENT_BINARY_DIR}/po/${domain}.pot")
  add_custom_command(
    OUTPUT "${pot}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/po"
    COMMAND "${VARNIX_XGETTEXT}" ${xgettext_args} -o "${pot}" ${sources}
    DEPENDS ${sources}
    COMMENT "Extracting the ${domain} translation template"
    VERBATIM)

  set(en_po "${CMAKE_CURRENT_BINARY_DIR}/po/en-${domain}.po")
  set(en_mo "${gui_stage_language}/en/${domain}.mo")
  add_custom_command(
    OUTPUT "${en_mo}"
    COMMAND "${VARNIX_MSGEN}" -o "${en_po}" "${pot}"
    COMMAND "${VARNIX_SED}" -i "s/charset=CHARSET/charset=UTF-8/" "${en_po}"
    # The template's placeholder rule would give every plural text its
    # singular form.
    COMMAND "${VARNIX_SED}" -i "s/nplurals=INTEGER; plural=EXPRESSION;/nplurals=2; plural=(n != 1);/" "${en_po}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${gui_stage_language}/en"
    COMMAND "${VARNIX_MSGFMT}" --check-format -o "${en_mo}" "${en_po}"
    DEPENDS "${pot}"
    COMMENT "Building the English ${domain} catalogue"
    VERBATIM)

  set(de_src "${CMAKE_CURRENT_SOURCE_DIR}/po/de/${domain}.po")
  set(de_po "${CMAKE_CURRENT_BINARY_DIR}/po/de-${domain}.po")
  set(de_mo "${gui_stage_language}/de/${domain}.mo")
  add_custom_command(
    OUTPUT "${de_mo}"
    COMMAND "${VARNIX_MSGMERGE}" --quiet --no-fuzzy-matching -o "${de_po}" "${de_src}" "${pot}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${gui_stage_language}/de"
    COMMAND "${VARNIX_MSGFMT}" --check-format -o "${de_mo}" "${de_po}"
    DEPENDS "${pot}" "${de_src}"
    COMMENT "Building the German ${domain} catalogue"
    VERBATIM)
  list(APPEND gui_mo_files "${en_mo}" "${de_mo}")
endforeach()

# The texts of the windows, the dialogs and their forms, the message boxes,
# the job road, the core, the records (what the log says of the support
# folder's files, the device names), the rasterising thread, the device
# threads and the uninstaller: the German catalogues must cover them
# (checked by a test, so a new text cannot ship untranslated).
set(gui_own_sources)
foreach(folder gui widgets dialogs forms alerts jobroad core records rip device)
  file(GLOB folder_sources CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/app/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/app/${folder}/*.h")
  list(APPEND gui_own_sources ${folder_sources})
endforeach()
file(GLOB uninstaller_sources CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/uninstaller/*.cpp" "${PROJECT_SOURCE_DIR}/uninstaller/*.h")
list(APPEND gui_own_sources ${uninstaller_sources})
list(REMOVE_ITEM gui_own_sources ${framework_sources})
list(SORT gui_own_sources)
set(gui_own_pot "${CMAKE_CURRENT_BINARY_DIR}/po/gui-VarnixRIP.pot")
add_custom_command(
  OUTPUT "${gui_own_pot}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/po"
  COMMAND "${VARNIX_XGETTEXT}" ${xgettext_args} -o "${gui_own_pot}" ${gui_own_sources}
  DEPENDS ${gui_own_sources}
  COMMENT "Extracting the main window's texts"
  VERBATIM)
set(VARNIX_GUI_OWN_POT "${gui_own_pot}" CACHE INTERNAL "")
set(VARNIX_GUI_PO_DIR "${CMAKE_CURRENT_BINARY_DIR}/po" CACHE INTERNAL "")

# ---- user guide ------------------------------------------------------------
set(user_guide "${gui_stage_data}/User_Guide.pdf")
varnix_ps_to_pdf("${CMAKE_CURRENT_SOURCE_DIR}/guide/User_Guide.ps" "${user_guide}" "Building the user guide")

add_custom_target(varnix_gui_resources ALL
  DEPENDS "${theme_zip}" "${xrc_zip}" ${gui_mo_files} "${user_guide}" "${gui_own_pot}")

install(FILES "${theme_zip}" "${xrc_zip}" DESTINATION "${VARNIXRIP_SUPPORT_DIR}/Resources")
install(FILES "${user_guide}" DESTINATION "${VARNIXRIP_SUPPORT_DIR}/Data")
install(DIRECTORY "${gui_stage_language}/" DESTINATION "${VARNIXRIP_SUPPORT_DIR}/Language"
        FILES_MATCHING PATTERN "*.mo")
