// What the live tests share: a private working folder per test (with HOME
// and the support folder in it), job files written into it, parameters for small
// low-resolution runs, and the run itself with every report recorded.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InkList.h"
#include "ScratchFolder.h"
#include "StreamRecorder.h"
#include "orvogs.h"

namespace varnix_test {

class LiveJobTest : public testing::Test {
protected:
    void SetUp() override;

    // Writes a file into the working folder and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content);
    std::string Path(const std::string& name) const { return folder_.File(name); }
    std::string OutputFolder() const { return Path("out"); }

    // Runs a job into OutputFolder() with params_, recording every report;
    // with stop_on_page_start the poll callback asks to stop once a page
    // has started.
    int Run(const std::string& job_file, bool stop_on_page_start = false);
    // The same run into another output folder.
    int RunInto(const std::string& job_file, const std::string& output_folder);

    // Whether this interpreter build has the output device for `device`
    // (the gray devices may come later than the separation device).
    static bool DeviceAvailable(int device);

    // Every stdout and stderr line of the last run, for failure messages.
    static std::string Transcript();

    rip_params params_{};
    InkList inks_;
    ScratchHome folder_{"frontend"};
};

// A PDF file of pages of the given size, each with its own content stream.
std::string MakePdf(double width, double height, const std::vector<std::string>& page_contents);

// A PostScript job of `pages` pages of the given size with a cyan, a
// magenta and a gray mark on each.
std::string MakePostScript(double width, double height, int pages);

}  // namespace varnix_test
