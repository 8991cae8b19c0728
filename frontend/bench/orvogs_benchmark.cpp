// Wall time of orvogs_process against the interpreter's own command-line
// program run with the same arguments, on a multi-page job at 1200 dpi.
// The front-end should add nothing measurable: the ratio of the medians
// is expected to stay at or below 1.05.
//
//   orvogs_benchmark [--pages N] [--resolution DPI] [--repeat K] [--command PATH]
//
// Runs alternate between the two, so load changes on the machine hit both
// alike; the processor time (user + system) of each run is shown as well,
// as it hardly changes with the machine's load. Output goes to a temporary
// folder that is removed at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ArgumentVector.h"
#include "RenderingThreads.h"
#include "orvogs.h"

// Handed to posix_spawn, so the command runs with the same environment as the benchmark.
extern char** environ;

namespace {

struct Options {
    int pages = 4;
    double resolution = 1200;
    int repeat = 3;
    // The default path is a macro supplied by the build.
    std::string command = ORVOGS_COMMAND_PATH;
};

// Reads the arguments as pairs of name and value. A last name without a value is ignored, and an
// unknown name is skipped together with its value. Page and run counts are raised to at least 1,
// so "--pages 0" gives one page and Median gets at least one time.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--pages")
            options.pages = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--resolution")
            options.resolution = std::atof(argv[i + 1]);
        else if (name == "--repeat")
            options.repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--command")
            options.command = argv[i + 1];
    }
    return options;
}

// Letter pages with text, strokes, process and spot colours and a shading.
std::string MakeJob(int pages) {
    std::ostringstream ps;
    ps << "%!PS-Adobe-3.0\n<< /PageSize [612 792] >> setpagedevice\n"
          "/Helvetica findfont 24 scalefont setfont\n";
    for (int page = 1; page <= pages; ++page) {
        // The Varnish tint transform turns a tint t into cyan t and black 0.2 t: the tint 0.8 set
        // here becomes 0.8 cyan and 0.16 black. The loop at the end of this text strokes 133
        // slanted lines, from y = 0 to 792 in steps of 6.
        ps << "gsave 1 0 0 0 setcmykcolor 36 36 270 720 rectfill grestore\n"
              "gsave << /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [306 0 576 0] /Function\n"
              "  << /FunctionType 2 /Domain [0 1] /C0 [0 1 0 0] /C1 [0 0 1 0.3] /N 1 >> >>\n"
              "  306 36 270 360 rectclip shfill grestore\n"
              "[/Separation (Varnish) /DeviceCMYK {dup 0.2 mul 0 0 3 -1 roll}] setcolorspace 0.8 setcolor\n"
              "306 420 270 336 rectfill\n"
              "0 0 0 1 setcmykcolor 0.5 setlinewidth\n"
              "0 6 792 { dup 0 exch moveto 612 exch 200 sub lineto stroke } for\n";
        // Baselines run from y = 740 down to 740 - 19 * 34 = 94, so the 20 lines stay on the
        // 792-point page.
        for (int line = 0; line < 20; ++line)
            ps << "60 " << 740 - line * 34 << " moveto (Page " << page << ", line " << line
               << ": The quick brown fox jumps over the lazy dog.) show\n";
        ps << "showpage\n";
    }
    return ps.str();
}

// Wall and processor time of one run.
struct Timing {
    double wall;
    double cpu;
};

// The steady clock is not moved by changes to the system time during a run.
double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Adds user and system time; 2 s 500000 us of user and 250000 us of system time give 2.75.
double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Drops the output, as /dev/null does in RunCommand, so that neither side is timed while writing
// to a terminal.
int Discard(char*, int) { return 0; }

// The usage counters add up over the life of the process, so the cost of one run is the difference
// between two readings. The children's counter also holds the earlier RunCommand children; with 10
// s before and 14 s after the call, 4 s belong to this run.
Timing RunLibrary(const std::string& job, const std::string& folder, rip_params* params) {
    process_callbacks callbacks{};
    stdio_callbacks stdio{nullptr, Discard, Discard};
    // The interpreter runs in a process that the call starts and waits
    // for: its time counts as the caller's children's.
    rusage before{}, after{}, children_before{}, children_after{};
    getrusage(RUSAGE_SELF, &before);
    getrusage(RUSAGE_CHILDREN, &children_before);
    const auto start = std::chrono::steady_clock::now();
    const int result = orvogs_process(job.c_str(), folder.c_str(), params, &callbacks, &stdio);
    // Taken before the usage calls, so they are not part of the wall time.
    const double wall = Seconds(start);
    getrusage(RUSAGE_SELF, &after);
    getrusage(RUSAGE_CHILDREN, &children_after);
    // A failed run ends the program, as its time would distort the medians.
    if (result != 0) {
        std::fprintf(stderr, "orvogs_process failed with %d\n", result);
        std::exit(1);
    }
    return {wall, CpuSeconds(after) - CpuSeconds(before) + CpuSeconds(children_after) - CpuSeconds(children_before)};
}

Timing RunCommand(const std::string& command, const std::string& job, const std::string& folder,
                  rip_params* params) {
    // The text is released with free and stays alive until this function returns, longer than the
    // argument list that is given its pointer.
    std::unique_ptr<char, decltype(&std::free)> prologue(collect_params(params), &std::free);
    orvogs::ArgumentVector arguments(*params, prologue.get(), job.c_str(), folder.c_str(),
                                     orvogs::RenderingThreadsOfThisProcess(), "lll");
    // The extra element is the null pointer that ends an argument list; posix_spawn finds the end
    // by it.
    std::vector<char*> argv(arguments.Argv(), arguments.Argv() + arguments.Argc() + 1);
    // Replaces the program name in the copied list only; the other arguments remain those built
    // from the same parameters as the library run.
    argv[0] = const_cast<char*>(command.c_str());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions take effect in the child, so the benchmark's own output still appears.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // If the spawn fails, status keeps -1, which WIFEXITED does not take for a normal exit, so the
    // error branch below handles that case too.
    int status = -1;
    rusage usage{};
    if (posix_spawn(&pid, command.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        wait4(pid, &status, 0, &usage);
    const double wall = Seconds(start);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", command.c_str(), status);
        std::exit(1);
    }
    return {wall, CpuSeconds(usage)};
}

// Takes a copy, so sorting leaves the caller's run order alone. The list must not be empty. {3, 1,
// 2} gives 2; {1, 2, 3, 4} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    // A writable array, because mkdtemp replaces the X characters in place; the folder name is
    // valid only after that call.
    char pattern[] = "/tmp/orvogs-benchmark-XXXXXX";
    // Working inside the folder means that files written under relative names are removed with it
    // at the end.
    if (!mkdtemp(pattern) || chdir(pattern) != 0) {
        std::perror("temporary folder");
        return 1;
    }
    const std::string folder = pattern;
    const std::string job = folder + "/job.ps";
    // The temporary stream is destroyed at the end of this statement, so the job is flushed and
    // closed before the first run opens it.
    std::ofstream(job) << MakeJob(options.pages);

    rip_ink inks[5] = {};
    const char* names[] = {"Cyan", "Magenta", "Yellow", "Black", ""};
    const double angles[] = {15, 75, 0, 45, 45};
    // Chains the array into a linked list, 0 to 4, with a null pointer after the last ink. params
    // points into this array, so it has to live as long as the runs.
    for (int i = 0; i < 5; ++i) {
        std::strcpy(inks[i].name, names[i]);
        inks[i].print_mode = RIP_PRINT_IF_INKED;
        inks[i].angle = angles[i];
        inks[i].next = i < 4 ? &inks[i + 1] : nullptr;
    }
    rip_params params{};
    params.device = RIP_DEVICE_SEPARATIONS;
    params.screen_code = 3;
    params.resolution_x = params.resolution_y = options.resolution;
    params.override_screening = 1;
    params.screening_mode = RIP_SCREENING_SPOT;
    params.frequency_lpi = 150;
    // Matches the PageSize of 612 by 792 points that MakeJob writes.
    params.page_width = params.printable_width = 612;
    params.page_height = params.printable_height = 792;
    params.inks = inks;

    std::printf("job: %d letter pages at %.0f dpi, separations, %d runs each\n", options.pages,
                options.resolution, options.repeat);
    std::vector<double> library_wall, library_cpu, command_wall, command_cpu;
    for (int i = 0; i < options.repeat; ++i) {
        // Each side has its own output folder, so neither overwrites the files of the other.
        const Timing library = RunLibrary(job, folder + "/library", &params);
        const Timing command = RunCommand(options.command, job, folder + "/command", &params);
        library_wall.push_back(library.wall);
        library_cpu.push_back(library.cpu);
        command_wall.push_back(command.wall);
        command_cpu.push_back(command.cpu);
        std::printf("run %d: orvogs_process %.2f s (cpu %.2f s), command line %.2f s (cpu %.2f s)\n", i + 1,
                    library.wall, library.cpu, command.wall, command.cpu);
        // Output to a file or pipe is buffered; flushing shows each result as soon as its pair of
        // runs is done.
        std::fflush(stdout);
    }
    std::printf("command line: %s\n", options.command.c_str());
    // This is the ratio of the two medians, not the median of the ratios per run: 10.5 s against
    // 10.0 s gives 1.050, just within the target.
    std::printf("median wall: orvogs_process %.2f s, command line %.2f s, ratio %.3f (target <= 1.05)\n",
                Median(library_wall), Median(command_wall), Median(library_wall) / Median(command_wall));
    std::printf("median cpu:  orvogs_process %.2f s, command line %.2f s, ratio %.3f\n", Median(library_cpu),
                Median(command_cpu), Median(library_cpu) / Median(command_cpu));
    // On a busy machine the fastest run of each is the least disturbed one.
    const double best_library = *std::min_element(library_wall.begin(), library_wall.end());
    const double best_command = *std::min_element(command_wall.begin(), command_wall.end());
    std::printf("best wall:   orvogs_process %.2f s, command line %.2f s, ratio %.3f\n", best_library,
                best_command, best_library / best_command);
    // With an error code remove_all does not throw, so a leftover file does not change the exit
    // status.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
