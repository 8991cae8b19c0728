#include "WorkerRun.h"

#include <gdevorvomark.h>
#include <iapi.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "ResultCode.h"
#include "RunChannel.h"

namespace orvogs {
namespace {

// The files a job may keep open at a time: far more than a run needs (its
// standard streams, the job, its channel, a file per separation, the band
// files of its rendering threads), and a job that opens more fails alone.
constexpr rlim_t kMostOpenFiles = 256;

// Memory besides the interpreter's allocator (thread stacks, the libraries'
// own buffers) within which the process stays: the hard stop lies this
// much above the interpreter's limit, or a quarter of it when that is more.
constexpr int64_t kMemoryBesideTheAllocator = int64_t(256) << 20;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own reservations count as data: no data limit under it.
constexpr bool kMayLimitData = false;
#else
constexpr bool kMayLimitData = true;
#endif

volatile sig_atomic_t stop_asked = 0;

void AskToStop(int) { stop_asked = 1; }

// Everything the run sends goes through here, from whichever of the
// interpreter's threads.
class Channel {
public:
    explicit Channel(int fd) : fd_(fd) {}

    void Text(FrameKind kind, const char* data, size_t length) {
        const std::lock_guard<std::mutex> hold(lock_);
        Check(SendText(fd_, kind, data, length));
    }
    void Numbers(FrameKind kind, const std::vector<int64_t>& numbers) {
        const std::lock_guard<std::mutex> hold(lock_);
        Check(SendNumbers(fd_, kind, numbers));
    }
    // A frame that waits for the front-end's answer (one question at a
    // time, from whichever thread).
    std::string Ask(FrameKind kind, const std::vector<int64_t>& numbers, FrameKind answer_kind) {
        const std::lock_guard<std::mutex> asking(question_);
        Numbers(kind, numbers);
        Frame answer;
        Check(ReceiveFrame(fd_, &answer) && answer.kind == answer_kind);
        return answer.payload;
    }
    int Fd() const { return fd_; }

private:
    // The front-end has gone: nobody is left to run for.
    static void Check(bool sent) {
        if (!sent)
            _exit(EXIT_FAILURE);
    }

    int fd_;
    std::mutex lock_;      // sending
    std::mutex question_;  // a question and its answer
};

int SendStdout(void* handle, const char* data, int length) {
    static_cast<Channel*>(handle)->Text(FrameKind::kStdout, data, static_cast<size_t>(std::max(length, 0)));
    return length;
}

int SendStderr(void* handle, const char* data, int length) {
    static_cast<Channel*>(handle)->Text(FrameKind::kStderr, data, static_cast<size_t>(std::max(length, 0)));
    return length;
}

// The job reads its standard input: the caller answers.
int ReadStdin(void* handle, char* buffer, int length) {
    const std::string input =
        static_cast<Channel*>(handle)->Ask(FrameKind::kStdinRequest, {length}, FrameKind::kStdinData);
    const size_t count = std::min(input.size(), static_cast<size_t>(std::max(length, 0)));
    std::copy_n(input.data(), count, buffer);
    return static_cast<int>(count);
}

// Any thread of the interpreter may poll, its rendering threads included.
int Poll(void*) { return stop_asked ? 1 : 0; }

// The marker's frame; the memory limit and a full temporary folder are
// told once a run.
void SendMarker(void* handle, int kind, const long* numbers, int count) {
    static std::atomic<bool> memory_limit_told{false};
    static std::atomic<bool> no_room_told{false};
    FrameKind frame;
    switch (kind) {
    case ORVO_MARKER_READ_POSITION: frame = FrameKind::kReadPosition; break;
    case ORVO_MARKER_PAGE_BEGIN: {
        // The caller decides on each page whether the run goes on.
        const std::string answer = static_cast<Channel*>(handle)->Ask(
            FrameKind::kPageBegin, std::vector<int64_t>(numbers, numbers + count), FrameKind::kCarryOn);
        Frame carry_on{FrameKind::kCarryOn, answer};
        if (!FrameNumbers(carry_on).empty() && FrameNumbers(carry_on)[0] != 0)
            stop_asked = 1;
        return;
    }
    case ORVO_MARKER_LINE_WRITTEN: frame = FrameKind::kLineWritten; break;
    case ORVO_MARKER_PAGE_END: frame = FrameKind::kPageEnd; break;
    case ORVO_MARKER_PAGE_REFUSED: frame = FrameKind::kPageRefused; break;
    case ORVO_MARKER_MEMORY_LIMIT:
        if (memory_limit_told.exchange(true))
            return;
        frame = FrameKind::kMemoryLimitReached;
        break;
    case ORVO_MARKER_NO_ROOM:
        if (no_room_told.exchange(true))
            return;
        frame = FrameKind::kNoRoom;
        break;
    default:
        return;
    }
    static_cast<Channel*>(handle)->Numbers(frame, std::vector<int64_t>(numbers, numbers + count));
}

// The interpreter's own allocation limit, in KiB.
std::string AllocationLimitArgument(int64_t memory_limit) {
    return "-K" + std::to_string(std::max<int64_t>(memory_limit >> 10, 1));
}

int InitialiseAndRun(void* instance, Channel& channel, const WorkerRequest& request) {
    gsapi_set_stdio(instance, ReadStdin, SendStdout, SendStderr);
    gsapi_set_poll(instance, Poll);
    int code = gsapi_set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    if (code == 0)
        code = gsapi_set_temp_folder(instance, request.temp_folder.c_str());
    if (code < 0)
        return code;
    std::vector<std::string> arguments = request.arguments;
    if (request.memory_limit > 0 && !arguments.empty())
        arguments.insert(arguments.begin() + 1, AllocationLimitArgument(request.memory_limit));
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    orvo_set_marker_sink(SendMarker, &channel);
    const int init_code = gsapi_init_with_args(instance, static_cast<int>(arguments.size()), argv.data());
    const int exit_code = gsapi_exit(instance);
    return RunOutcome(init_code, exit_code);
}

}  // namespace

bool ReceiveRequest(int channel, WorkerRequest* request) {
    Frame frame;
    while (ReceiveFrame(channel, &frame)) {
        switch (frame.kind) {
        case FrameKind::kArgument:
            request->arguments.push_back(frame.payload);
            break;
        case FrameKind::kTempFolder:
            request->temp_folder = frame.payload;
            break;
        case FrameKind::kMemoryLimit:
            if (!FrameNumbers(frame).empty())
                request->memory_limit = FrameNumbers(frame)[0];
            break;
        case FrameKind::kStart:
            return !request->arguments.empty();
        default:
            return false;
        }
    }
    return false;
}

void LimitTheProcess(int64_t memory_limit) {
    const rlimit files = {kMostOpenFiles, kMostOpenFiles};
    setrlimit(RLIMIT_NOFILE, &files);
    if (kMayLimitData && memory_limit > 0) {
        const rlim_t data = static_cast<rlim_t>(memory_limit + std::max(memory_limit / 4, kMemoryBesideTheAllocator));
        const rlimit limit = {data, data};
        setrlimit(RLIMIT_DATA, &limit);
    }
}

void StopOnSignal() {
    struct sigaction action = {};
    action.sa_handler = AskToStop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
}

int RunInterpreter(int channel_fd, const WorkerRequest& request) {
    Channel channel(channel_fd);
    void* instance = nullptr;
    int outcome = gsapi_new_instance(&instance, &channel);
    if (outcome < 0)
        return outcome;
    outcome = InitialiseAndRun(instance, channel, request);
    gsapi_delete_instance(instance);
    orvo_set_marker_sink(nullptr, nullptr);
    return outcome;
}

}  // namespace orvogs
