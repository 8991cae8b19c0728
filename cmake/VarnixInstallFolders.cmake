cmake_policy(VERSION 3.25)

# Run by `cmake --install`: which folders the install makes, so that the
# uninstaller's rmprog removes them again (each only when empty) and no
# folder that was there before. Before the first file is installed, the
# folders in and above the install's destinations are noted; after the
# last one, every folder above an installed file, or inside the support
# folder, that was not noted is one the install made. Paths carry DESTDIR.

# The folders at, above and below each root, as lines of one text.
function(varnix_folders_now roots out)
  set(text "\n")
  foreach(root IN LISTS roots)
    string(REGEX REPLACE "/+$" "" root "${root}")
    set(path "$ENV{DESTDIR}${root}")
    set(above "${path}")
    while(NOT above STREQUAL "" AND NOT above STREQUAL "/")
      if(IS_DIRECTORY "${above}")
        string(APPEND text "${above}\n")
      endif()
      get_filename_component(above "${above}" DIRECTORY)
    endwhile()
    if(IS_DIRECTORY "${path}")
      execute_process(COMMAND find "${path}" -xdev -type d OUTPUT_VARIABLE below)
      string(APPEND text "${below}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The folders made since varnix_folders_now gave before: those above the
# installed files (listed without DESTDIR) and those in the support folder.
function(varnix_folders_made before files support out)
  set(candidates)
  foreach(file IN LISTS files)
    get_filename_component(folder "$ENV{DESTDIR}${file}" DIRECTORY)
    while(NOT folder STREQUAL "" AND NOT folder STREQUAL "/" AND NOT folder IN_LIST candidates)
      list(APPEND candidates "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  execute_process(COMMAND find "$ENV{DESTDIR}${support}" -xdev -type d OUTPUT_VARIABLE inside)
  string(REPLACE "\n" ";" inside "${inside}")
  list(APPEND candidates ${inside})
  list(REMOVE_DUPLICATES candidates)
  set(made)
  foreach(folder IN LISTS candidates)
    string(FIND "${before}" "\n${folder}\n" at)
    if(folder AND at EQUAL -1 AND IS_DIRECTORY "${folder}")
      list(APPEND made "${folder}")
    endif()
  endforeach()
  set(${out} "${made}" PARENT_SCOPE)
endfunction()

# The paths without DESTDIR.
function(varnix_without_destdir paths out)
  string(LENGTH "$ENV{DESTDIR}" length)
  set(result)
  foreach(path IN LISTS paths)
    if(length GREATER 0)
      string(SUBSTRING "${path}" 0 ${length} start)
      if(start STREQUAL "$ENV{DESTDIR}")
        string(SUBSTRING "${path}" ${length} -1 path)
      endif()
    endif()
    list(APPEND result "${path}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
