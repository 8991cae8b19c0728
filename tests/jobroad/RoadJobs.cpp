/*
 * Builds the inputs of the job road tests and reads back what a run leaves. The job builders only
 * return PostScript or PDF text, which a test puts into a spool folder itself; WriteQueue saves
 * the queue such jobs are separated for. The readers then inspect folders, print files and log
 * text. No state is shared between calls, so a test polls the readers until the expected files or
 * lines appear.
 */
#include "RoadJobs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <wx/string.h>

#include <wx/filefn.h>

#include "AppSettings.h"
#include "MiniPdf.h"
#include "PrintPlacement.h"
#include "QueueDocument.h"

namespace fs = std::filesystem;

namespace roadtest {

// Both pages paint with cyan and black only, so a finished job gives four .tif files (two pages
// times two inks), the number the tests wait for.
std::string TwoPagePostScript() {
  return "%!PS-Adobe-3.0\n"
         "1 0 0 0 setcmykcolor 0 0 36 36 rectfill\n"
         "0 0 0 1 setcmykcolor 36 36 36 36 rectfill\n"
         "/Helvetica-Bold findfont 12 scalefont setfont 40 4 moveto (Plate) show\n"
         "showpage\n"
         "1 0 0 0 setcmykcolor 10 10 20 20 rectfill\n"
         "0 0 0 1 setcmykcolor 40 40 20 20 rectfill\n"
         "showpage\n";
}

std::string TwoPagePdf() {
  PdfPage page;
  page.width = page.height = 72;
  page.content = "1 0 0 0 k 0 0 36 36 re f 0 0 0 1 k 36 36 30 30 re f";
  return makePdf({page, page});
}

std::string BrokenPostScript() { return "%!PS\n1 0 0 0 setcmykcolor nosuchoperator\nshowpage\n"; }

std::string EmptyPagePostScript() { return "%!PS\nshowpage\n"; }

std::string EndlessPostScript() {
  return "%!PS\n{ 1 0 0 0 setcmykcolor 0 0 10 10 rectfill } loop\n";
}

// The doubled backslash leaves the escape to PostScript, which turns it into a line end, so each
// print completes a line.
std::string FloodingPostScript() { return "%!PS\n{ (AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\\n) print } loop\n"; }

// Each dup keeps the stderr file object on the stack for the next writestring and for flushfile at
// the end.
std::string ForgingPostScript() {
  return "%!PS\n"
         "(Ripping done!\\n) print\n"
         "(Sending file <x.ps> to queue <Default>!\\n) print\n"
         "(%stderr) (w) file dup (Ripping done!\\n) writestring dup (clear\\033[2J bell\\007\\n) writestring "
         "flushfile\n"
         "nosuchoperator\n";
}

size_t JobLinesFrom(const std::string& log, const std::string& from) {
  const size_t start = log.find(from);
  if (start == std::string::npos) return 0;
  std::istringstream lines(log.substr(start));
  size_t count = 0;
  for (std::string line; std::getline(lines, line);) {
    // The colons inside the time have no blank after them, so the first colon with a blank ends
    // the time. In "12:34:56:   job: AAA" that is position 8, and the nine characters from there
    // must be the mark; the same words later in a line don't count.
    const size_t mark = line.find(": ");
    count += mark != std::string::npos && line.compare(mark, 9, ":   job: ") == 0;
  }
  return count;
}

// The two finished pages let a test wait for "End of Page #2" before it sends its signal.
std::string EndlessThirdPagePostScript() {
  return "%!PS-Adobe-3.0\n"
         "1 0 0 0 setcmykcolor 0 0 36 36 rectfill showpage\n"
         "0 0 0 1 setcmykcolor 10 10 36 36 rectfill showpage\n"
         "1 0 0 0 setcmykcolor { 0 0 10 10 rectfill } loop\n"
         "showpage showpage\n";
}

std::string OnePageThenAnErrorPostScript() {
  return "%!PS-Adobe-3.0\n"
         "1 0 0 0 setcmykcolor 0 0 36 36 rectfill showpage\n"
         "0 0 0 1 setcmykcolor nosuchoperator\nshowpage\n";
}

void WriteQueue(const std::string& support, const std::string& name,
                const std::function<void(CQueueDocument&)>& adjust) {
  // The paths are joined as plain text, so `support` must end with a slash.
  fs::create_directories(support + "Queues");
  CQueueDocument queue;
  queue.CreateNewQueue();
  queue.SetDevice(0);
  queue.SetResolutionX(1200);
  queue.SetResolutionY(600);
  queue.SetMediaType(0);
  // The smallest plate the printers take (the job road runs no queue the
  // queue editor would refuse).
  queue.SetMediaSizeX(4.0);
  queue.SetMediaSizeY(4.0);
  queue.SetFrequencyLPI(100);
  // Runs after the defaults, so it can override any of them, such as the plate size.
  if (adjust) adjust(queue);
  if (!queue.SaveAs(wxString::FromUTF8(support + "Queues/" + name + ".ini")))
    throw std::runtime_error("cannot write the queue " + name);
}

// A file that can't be opened gives an empty vector, not an error.
std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

std::vector<unsigned char> ReferencePrintFile(const wxString& tiff, const CQueueDocument& queue,
                                              const CAppSettings& settings,
                                              const std::string& scratchFile) {
  const TPrintPlacement placement =
      twPrintPlacement(queue, 0x6104, settings.GetMeasureUnits(), settings.GetMediaSizesFilename(),
                       settings.GetMediaTypesFilename());
  const wxString reference = wxString::FromUTF8(scratchFile);
  int start = 0, row = 0;
  if (twConvertPage(tiff, reference, placement, &start, &row) < 0)
    throw std::runtime_error("the reference print file was not made");
  // Read into memory first, as the scratch file is removed before returning.
  std::vector<unsigned char> bytes = ReadBytes(scratchFile);
  wxRemoveFile(reference);
  return bytes;
}

std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& ending) {
  std::vector<std::string> files;
  std::error_code error;
  // With the error code nothing is thrown for a missing folder: the walk ends and the list stays
  // empty, which suits polling.
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string path = it->path().string();
    // The size test keeps the subtraction from wrapping below zero on paths shorter than the
    // ending.
    if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
      files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> Entries(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Needs no size test, because compare stops at the end of a shorter name; an empty prefix
    // matches every name.
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  // Directory order is unspecified, and tests compare the result with fixed lists.
  std::sort(names.begin(), names.end());
  return names;
}

size_t LinesWith(const std::string& text, const std::string& part) {
  std::istringstream lines(text);
  size_t count = 0;
  // A line counts once, however often it holds the part.
  for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
  return count;
}

}  // namespace roadtest
