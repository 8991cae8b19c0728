/*
 * Runs one interpreter job from start to end and collects what the library reports. run() builds
 * the command line, enters the working folder and registers the callbacks, each of which gets the
 * InterpreterRun back as its handle and fills out, err or markers. Markers arrive through a sink
 * as numbers and are turned into text lines, so markerLines() and markerNumbers() parse them the
 * same way whether they came by the sink or in err.
 */
#include "InterpreterRun.h"

#include <gdevorvomark.h>
#include <iapi.h>
#include <ierrors.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace {

// The text is taken by its length, not up to a terminating zero. Returning len reports all of it
// as written.
int captureOut(void* handle, const char* text, int len)
{
    static_cast<InterpreterRun*>(handle)->out.append(text, len);
    return len;
}

int captureErr(void* handle, const char* text, int len)
{
    static_cast<InterpreterRun*>(handle)->err.append(text, len);
    return len;
}

// The sink may be called on any of the interpreter's threads.
std::mutex markersLock;

// A marker as the library writes it without a sink.
void noteMarker(void* handle, int kind, const long* numbers, int count)
{
    static const std::map<int, std::string> tags = {
        {ORVO_MARKER_READ_POSITION, "%%OTWGSFPS:"},   {ORVO_MARKER_PAGE_BEGIN, "%%TWORVOBEGINPAGE:"},
        {ORVO_MARKER_LINE_WRITTEN, "%%TWORVOOUTLINE:"}, {ORVO_MARKER_PAGE_END, "%%TWORVOENDPAGE:"},
        {ORVO_MARKER_PAGE_REFUSED, "%%TWORVOPAGEREFUSED:"}, {ORVO_MARKER_MEMORY_LIMIT, "%%MEMORYLIMIT:"},
        {ORVO_MARKER_NO_ROOM, "%%NOROOM:"}};
    auto* run = static_cast<InterpreterRun*>(handle);
    const std::lock_guard<std::mutex> hold(markersLock);
    const auto tag = tags.find(kind);
    // A kind missing from the table still leaves a line, so it shows up in the markers. Page begin
    // with the numbers 0, 50, 20 becomes "%%TWORVOBEGINPAGE: 0 50 20".
    run->markers += tag == tags.end() ? "%%UNKNOWN " + std::to_string(kind) + ":" : tag->second;
    for (int i = 0; i < count; ++i)
        run->markers += " " + std::to_string(numbers[i]);
    run->markers += "\n";
}

int noInput(void*, char*, int)
{
    // Zero bytes read means end of input, so a job that reads standard input does not wait.
    return 0;
}

// The interpreter polls from its rendering threads too.
int pollCaller(void* handle)
{
    auto* run = static_cast<InterpreterRun*>(handle);
    // Other threads get 0, "go on", so the caller's poll needs no locking of its own.
    if (std::this_thread::get_id() != run->runningThread)
        return 0;
    return run->poll ? run->poll() : 0;
}

// Switches the working folder for the length of a run.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
    {
        if (folder.empty())
            return;
        char buf[4096];
        if (getcwd(buf, sizeof buf) == nullptr || chdir(folder.c_str()) != 0)
            throw std::runtime_error("cannot enter " + folder);
        // Set only once the switch has succeeded; while it is empty the destructor leaves the
        // folder alone.
        previous_ = buf;
    }
    ~WorkingFolder()
    {
        if (!previous_.empty())
            (void)!chdir(previous_.c_str());
    }

private:
    std::string previous_;
};

}  // namespace

int InterpreterRun::run()
{
    std::vector<std::string> args = {"orvogs", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                     "-dMaxBitmap=50000000", "-sDEVICE=" + device,
                                     "-r" + resolution, "-sOutputFile=lll"};
    if (!outputFolder.empty())
        args.push_back("-sOutputFolder=" + outputFolder);
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (!prologue.empty()) {
        args.push_back("-c");
        args.push_back(prologue);
    }
    // -f also ends the PostScript text that -c began, so the job file is not taken as part of the
    // prologue.
    args.push_back("-f");
    args.push_back(jobFile);

    // These pointers lead into the strings of args, which must not change or grow until the
    // interpreter has exited.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());

    WorkingFolder cwd(workingFolder);
    runningThread = std::this_thread::get_id();
    void* instance = nullptr;
    int code = gsapi_new_instance(&instance, this);
    if (code < 0)
        return initCode = code;
    gsapi_set_stdio(instance, noInput, captureOut, captureErr);
    gsapi_set_poll(instance, pollCaller);
    gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    for (const auto& path : writablePaths)
        gsapi_add_control_path(instance, GS_PERMIT_FILE_WRITING, path.c_str());
    for (const auto& path : readablePaths)
        gsapi_add_control_path(instance, GS_PERMIT_FILE_READING, path.c_str());
    // Must come before the init call, which already runs the whole job.
    if (markerSink)
        orvo_set_marker_sink(noteMarker, this);
    initCode = gsapi_init_with_args(instance, static_cast<int>(argv.size()), argv.data());
    // Exit is called after a failed init too, and before the instance is deleted.
    exitCode = gsapi_exit(instance);
    gsapi_delete_instance(instance);
    orvo_set_marker_sink(nullptr, nullptr);
    // Quit is an ordinary end of a job, not a failure; the code of the exit call then decides.
    if (initCode < 0 && initCode != gs_error_Quit)
        return initCode;
    return exitCode;
}

bool InterpreterRun::hasMarker(const std::string& line) const
{
    const std::lock_guard<std::mutex> hold(markersLock);
    return markers.find(line) != std::string::npos;
}

std::vector<std::string> InterpreterRun::markerLines(const std::string& tag) const
{
    std::vector<std::string> lines;
    std::istringstream in(markerSink ? markers : err);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, tag.size(), tag) == 0)
            lines.push_back(line);
    return lines;
}

// Only the first number after the tag is read: "%%TWORVOBEGINPAGE: 2 50 20" gives 2. A matching
// line without a number makes stol throw.
std::vector<long> InterpreterRun::markerNumbers(const std::string& tag) const
{
    std::vector<long> numbers;
    for (const auto& line : markerLines(tag))
        numbers.push_back(std::stol(line.substr(tag.size())));
    return numbers;
}
