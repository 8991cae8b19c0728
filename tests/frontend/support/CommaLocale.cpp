/*
 * Tries the locale as the system has it, then builds one in a private folder, points LOCPATH there
 * and tries again. Both attempts end in the same check, so a failed build simply gives an empty
 * name. LOCPATH stays set afterwards and is inherited by child processes.
 */
#include "CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace varnix_test {
namespace {

constexpr const char* kLocaleName = "de_DE.UTF-8";

bool SetCommaLocale() {
    if (!std::setlocale(LC_NUMERIC, kLocaleName))
        return false;
    // An accepted name is no proof of a comma, so the separator itself decides.
    if (std::strcmp(std::localeconv()->decimal_point, ",") == 0)
        return true;
    std::setlocale(LC_NUMERIC, "C");
    return false;
}

bool RunLocaledef(const std::string& target) {
    std::vector<std::string> args = {"localedef", "-i", "de_DE", "-f", "UTF-8", target};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // posix_spawnp needs a closing null; the pointers lead into args, which must stay unchanged
    // until the call returns.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // localedef exits with 1 on mere warnings; the locale's own check below decides.
    return WIFEXITED(status);
}

// One process compiles the locale while the others wait on the lock.
void MakePrivateLocale(const std::string& folder) {
    mkdir(folder.c_str(), 0755);
    const std::string lock_path = folder + "/.lock";
    const int lock = open(lock_path.c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0)
        return;
    // The check for LC_NUMERIC must come after the lock: a process that waited then finds the
    // finished locale and skips the build.
    flock(lock, LOCK_EX);
    const std::string target = folder + "/" + kLocaleName;
    struct stat info;
    if (stat((target + "/LC_NUMERIC").c_str(), &info) != 0)
        RunLocaledef(target);
    flock(lock, LOCK_UN);
    close(lock);
}

}  // namespace

std::string SwitchToCommaLocale() {
    if (SetCommaLocale())
        return kLocaleName;
    const std::string folder = std::string(VARNIX_TEST_SCRATCH_DIR) + "/locales";
    MakePrivateLocale(folder);
    setenv("LOCPATH", folder.c_str(), 1);
    if (SetCommaLocale())
        return kLocaleName;
    return "";
}

}  // namespace varnix_test
