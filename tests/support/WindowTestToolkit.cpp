/*
 * Puts a writer of its own in front of GLib's default one. Watch judges each record by level and
 * domain, then fails the running test or sets a flag for the whole process, and passes the record
 * on for printing. Result reads that flag, so it has to be called after the tests have run.
 */
#include "WindowTestToolkit.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include <glib.h>
#include <gtest/gtest.h>

namespace {

std::atomic<bool> g_complainedOutsideTests{false};

std::string FieldText(const GLogField* fields, gsize count, const char* key) {
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, key) != 0 || !fields[i].value) continue;
    const char* value = static_cast<const char*>(fields[i].value);
    // A negative length marks a value that ends in a null byte; any other value may lack one, so
    // its length bounds the copy.
    return fields[i].length < 0 ? std::string(value) : std::string(value, size_t(fields[i].length));
  }
  return "";
}

bool FailsATest(GLogLevelFlags level, const std::string& domain) {
  // The level is a set of bits that can carry further flags, so it is masked, not compared.
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return true;
  return (level & G_LOG_LEVEL_WARNING) && domain == "Gtk";
}

GLogWriterOutput Watch(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  const std::string domain = FieldText(fields, count, "GLIB_DOMAIN");
  if (FailsATest(level, domain)) {
    const std::string message = FieldText(fields, count, "MESSAGE");
    if (::testing::UnitTest::GetInstance()->current_test_info())
      ADD_FAILURE() << "the toolkit complained: " << domain << ": " << message;
    else
      g_complainedOutsideTests = true;
  }
  return g_log_writer_default(level, fields, count, nullptr);
}

}  // namespace

WindowTestToolkit::WindowTestToolkit() {
  // GLib takes one writer for the life of the process.
  static const bool installed = [] {
    g_log_set_writer_func(&Watch, nullptr, nullptr);
    return true;
  }();
  (void)installed;
}

int WindowTestToolkit::Result(int testsResult) {
  if (!g_complainedOutsideTests) return testsResult;
  std::fprintf(stderr, "the toolkit complained while no test ran (see above)\n");
  return 1;
}
