# What `cmake --install` adds to the components' own install rules, so that
# the installed system runs by itself: the shared libraries beside the
# program (found through the run path, without LD_LIBRARY_PATH), the
# interpreter library, the writable folders of the support folder and the
# desktop entry. Included after every component folder.
include(GNUInstallDirs)

# The program's private libraries (VARNIX_INSTALL_LIBDIR): libOrvoGS,
# libPlateprint and liborvoGhostscript (whose start-up files, fonts and
# colour profiles are compiled into it), and orvogs-run, the interpreter's
# process, which libOrvoGS starts from its own folder.
file(RELATIVE_PATH _lib_from_bin "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${VARNIX_INSTALL_LIBDIR}")

if(TARGET VarnixRIP)
  set_target_properties(VarnixRIP PROPERTIES INSTALL_RPATH "$ORIGIN/${_lib_from_bin}")
endif()
foreach(library OrvoGS Plateprint)
  if(TARGET ${library})
    set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${library} LIBRARY DESTINATION "${VARNIX_INSTALL_LIBDIR}" NAMELINK_SKIP)
  endif()
endforeach()
if(TARGET orvogs-run)
  set_target_properties(orvogs-run PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS orvogs-run RUNTIME DESTINATION "${VARNIX_INSTALL_LIBDIR}")
endif()
if(TARGET orvoGhostscript)
  # The library file and its soname link, as the build made them.
  get_target_property(_orvogs_library orvoGhostscript IMPORTED_LOCATION)
  file(GLOB _orvogs_files "${_orvogs_library}*")
  install(FILES ${_orvogs_files} DESTINATION "${VARNIX_INSTALL_LIBDIR}")
endif()

# Queues, calibration curves and threshold files are edited by the users of
# the group lpadmin (the machine's administrators); set-group-id keeps new
# files in that group.
# (VARNIX_SHARED_GROUP, set in VarnixInstallStart.cmake.)
string(REGEX REPLACE "/+$" "" _support "${VARNIXRIP_SUPPORT_DIR}")
install(DIRECTORY DESTINATION "${_support}/Queues")
install(DIRECTORY DESTINATION "${_support}/Calibration")
install(DIRECTORY DESTINATION "${_support}/Thresholds")
install(CODE "
  foreach(folder Queues Calibration Thresholds)
    set(path \"\$ENV{DESTDIR}${_support}/\${folder}\")
    execute_process(COMMAND chgrp -R \"${VARNIX_SHARED_GROUP}\" \"\${path}\" RESULT_VARIABLE failed)
    if(failed)
      message(WARNING \"\${path}: the group ${VARNIX_SHARED_GROUP} could not be given\")
    endif()
    execute_process(COMMAND chmod 2775 \"\${path}\")
    execute_process(COMMAND find \"\${path}\" -type f -exec chmod 664 {} +)
  endforeach()
")

# The desktop entry, naming the installed program.
set(VARNIX_INSTALLED_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}/VarnixRIP")
configure_file("${CMAKE_CURRENT_LIST_DIR}/varnixrip.desktop.in"
               "${CMAKE_BINARY_DIR}/varnixrip.desktop" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/varnixrip.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

# The list of every installed file (what CMake writes to install_manifest.txt
# in the build folder) and the list of the folders the install made, kept in
# the support folder for the uninstaller. A second install over the first
# keeps the folders the first one made.
file(WRITE "${CMAKE_BINARY_DIR}/VarnixInstallRoots.cmake"
     "set(VARNIX_INSTALL_ROOTS \"${_support};${VARNIX_CUPS_FILTER_DIR};${VARNIX_POLKIT_ACTIONS_DIR}\")\n")
install(CODE "
  set(_manifest \"${_support}/install_manifest.txt\")
  set(_folder_list \"${_support}/install_folders.txt\")
  varnix_without_destdir(\"\${CMAKE_INSTALL_MANIFEST_FILES}\" _files)
  varnix_folders_made(\"\${VARNIX_FOLDERS_BEFORE}\" \"\${_files}\" \"${_support}\" _made)
  varnix_without_destdir(\"\${_made}\" _folders)
  if(EXISTS \"\$ENV{DESTDIR}\${_folder_list}\")
    file(STRINGS \"\$ENV{DESTDIR}\${_folder_list}\" _earlier)
    foreach(_folder IN LISTS _earlier)
      if(IS_DIRECTORY \"\$ENV{DESTDIR}\${_folder}\")
        list(APPEND _folders \"\${_folder}\")
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES _folders)
  list(SORT _folders)
  list(JOIN _folders \"\\n\" _text)
  file(WRITE \"\$ENV{DESTDIR}\${_folder_list}\" \"\${_text}\\n\")

  list(APPEND _files \"\${_folder_list}\" \"\${_manifest}\")
  list(REMOVE_DUPLICATES _files)
  list(JOIN _files \"\\n\" _text)
  file(WRITE \"\$ENV{DESTDIR}\${_manifest}\" \"\${_text}\\n\")
")
