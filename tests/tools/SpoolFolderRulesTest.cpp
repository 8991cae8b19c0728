// Where orvoprnaddc may make a spool folder and give it away, without
// making any: the rules alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "queuetools.h"

namespace {

// Feeds a table of paths to queuetools_spool_folder_allowed and compares each yes or no with the
// expected one, as pure text in and answer out. The support folder comes from the environment and
// the home folder from an argument, so both are fixed here for the rows that depend on them.
TEST(SpoolFolderRules, OnlyFoldersOutsideHomesAndSystemTreesMayBecomeSpoolFolders) {
  // Must be set before the loop: the rows under /opt/varnix/ are judged against this value.
  setenv("VARNIXRIP_SUPPORT_DIR", "/opt/varnix/support/", 1);
  const std::vector<std::pair<std::string, bool>> folders = {
      {"/var/spool/varnixrip/Press1/", true},
      {"/var/spool/varnixrip/Press 1", true},
      {"/srv/plates/spool/", true},
      {"/VarnixTemp/VarnixQueues/Default/", true},
      {"//srv//plates//", true},
      {"/opt/varnix/spool/", true},
      {"/var/spool/varnixrip", false},
      {"/var/spool/varnixrip/../cups/", false},
      {"/var/spool/cups/", false},
      {"/var/tmp/x/", false},
      {"/", false},
      {"///", false},
      {"/srv", false},
      {"/tmp/", false},
      {"relative/spool/", false},
      {"", false},
      {"/srv/./plates/", false},
      {"/etc/cups/", false},
      {"/usr/share/x/", false},
      {"/lib64/x/", false},
      {"/proc/self/", false},
      {"/home/anna/spool/", false},
      {"/root/spool/", false},
      {"/export/users/anna/spool/", false},  // the desktop user's home
      {"/export/users/anna", false},
      {"/export/users/annabel/spool/", true},
      {"/opt/varnix/support/Spool/", false},  // the tools' own folder
      {"/opt/varnix/", false},                // above it
  };
  // The home counts by whole path components: /export/users/anna/spool/ is refused, while
  // /export/users/annabel/spool/ passes although it starts with the same letters.
  for (const auto& [folder, allowed] : folders)
    EXPECT_EQ(queuetools_spool_folder_allowed(folder.c_str(), "/export/users/anna/") != 0, allowed)
        << folder;
  // A null home is accepted and leaves an otherwise good folder allowed.
  EXPECT_TRUE(queuetools_spool_folder_allowed("/srv/plates/", nullptr));
  // The environment belongs to the whole process, so a value left here would reach later tests.
  unsetenv("VARNIXRIP_SUPPORT_DIR");
}

}  // namespace
