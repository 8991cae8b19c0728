// Jobs, queues and files of the job road tests, with or without a window:
// job files of our own, a separation queue, reading files back.
#pragma once
#include <functional>
#include <string>
#include <vector>

class CAppSettings;
class CQueueDocument;
class wxString;

namespace roadtest {

// Jobs of our own: two pages, each with a cyan and a black square (and
// black text on the PostScript job's first page).
std::string TwoPagePostScript();
std::string TwoPagePdf();
// A job the interpreter rejects, one that draws nothing, and one that keeps
// the interpreter busy until it is stopped.
std::string BrokenPostScript();
std::string EmptyPagePostScript();
std::string EndlessPostScript();
// A job that prints a line for ever (on its standard output), and one that
// prints the RIP's own words, a screen-clearing sequence and a bell on both
// of its streams before it fails.
std::string FloodingPostScript();
std::string ForgingPostScript();
// The lines of a log text, from the first that holds `from`, that the RIP
// logged as the job's own (its mark after the time).
size_t JobLinesFrom(const std::string& log, const std::string& from);
// Two pages, then a third that never ends: a job caught in its middle.
std::string EndlessThirdPagePostScript();
// One page, then an error: a failed job that has written output.
std::string OnePageThenAnErrorPostScript();

// A separation queue (tiffsep1) at 1200 x 600 dpi on a 4-inch plate;
// `adjust` may change it before it is saved into the support folder.
void WriteQueue(const std::string& support, const std::string& name,
                const std::function<void(CQueueDocument&)>& adjust = nullptr);

std::vector<unsigned char> ReadBytes(const std::string& path);
// What the print step makes of a page for the queue on a Varnix 100 (the
// emulated printer), made again as `scratchFile` and read back.
std::vector<unsigned char> ReferencePrintFile(const wxString& tiff, const CQueueDocument& queue,
                                              const CAppSettings& settings,
                                              const std::string& scratchFile);
// Every file below a folder whose name ends so, in name order.
std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& ending);
// The names in a folder that begin so, in name order (none when it is
// missing).
std::vector<std::string> Entries(const std::string& folder, const std::string& prefix = "");
// How many lines of the text hold the part.
size_t LinesWith(const std::string& text, const std::string& part);

}  // namespace roadtest
