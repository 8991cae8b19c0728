# The group of the people who run the RIP: its members edit queues,
# calibration curves and thresholds in the support folder and take the jobs
# from the spool folders, which the queue tools give to lp and this group.
# Set before the components, which compile it in.
set(VARNIX_SHARED_GROUP "lpadmin" CACHE STRING
    "Group whose members may edit queues, calibration curves and thresholds and take spooled jobs")

# The first step of `cmake --install`, before any file is written: notes
# the folders that exist in and above the install's destinations (the
# prefix, the support folder, the CUPS filter and polkit folders, which
# VarnixInstall.cmake writes into VarnixInstallRoots.cmake), so that the
# last step can list the folders the install made.
install(CODE "
  include(\"${CMAKE_CURRENT_LIST_DIR}/VarnixInstallFolders.cmake\")
  include(\"${CMAKE_BINARY_DIR}/VarnixInstallRoots.cmake\")
  varnix_folders_now(\"\${CMAKE_INSTALL_PREFIX};\${VARNIX_INSTALL_ROOTS}\" VARNIX_FOLDERS_BEFORE)
")
