#include "InterpreterProcess.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

// glibc 2.36 declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include "nofollowpath.h"

extern char** environ;

namespace orvogs {
namespace {

using Clock = std::chrono::steady_clock;

// How often the caller is asked whether it wants the run stopped.
constexpr std::chrono::milliseconds kAskInterval(50);
// How long a process told to stop may take before it is killed: a job
// inside one long operation of the interpreter would not see the stop.
constexpr std::chrono::milliseconds kStopGrace(1000);

// The program's name beside the library.
constexpr char kProgramName[] = "orvogs-run";

std::string ProgramBesideThisLibrary() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ProgramBesideThisLibrary), &info) == 0 || !info.dli_fname)
        return std::string();
    char* library = realpath(info.dli_fname, nullptr);
    if (!library)
        return std::string();
    std::string folder = library;
    std::free(library);
    folder.erase(folder.rfind('/') + 1);
    return folder + kProgramName;
}

// Taken as the library is loaded, before any caller changes the working
// folder (a library found through a relative path names it relatively).
const std::string program_path = ProgramBesideThisLibrary();

using varnix::Descriptor;

// The descriptors the process starts with, its signal state and its own
// process group (a Ctrl-C at the caller's terminal is the caller's to
// handle, not the job's).
class SpawnSettings {
public:
    SpawnSettings(int channel, int job) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        // Copied above the numbers they get first, so that placing one
        // never overwrites the other.
        channel_.Reset(fcntl(channel, F_DUPFD_CLOEXEC, kJobDescriptor + 1));
        job_.Reset(fcntl(job, F_DUPFD_CLOEXEC, kJobDescriptor + 1));
        posix_spawn_file_actions_adddup2(&actions_, channel_.Get(), kChannelDescriptor);
        posix_spawn_file_actions_adddup2(&actions_, job_.Get(), kJobDescriptor);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // Nothing else of the caller's: the locks it holds on its folders,
        // its sockets and files stay its own.
        posix_spawn_file_actions_addclosefrom_np(&actions_, kJobDescriptor + 1);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setpgroup(&attributes_, 0);
        posix_spawnattr_setflags(&attributes_,
                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    bool Usable() const { return channel_.Get() >= 0 && job_.Get() >= 0; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    Descriptor channel_;
    Descriptor job_;
};

// A started process and the front-end's end of its channel.
struct Started {
    pid_t pid = -1;
    Descriptor channel;
    Descriptor pidfd;  // readable once the process has ended
    std::string why;   // why it could not be started
};

void Start(const InterpreterProcess::Request& request, Started* started) {
    if (program_path.empty()) {
        started->why = "the folder of the front-end library is not known";
        return;
    }
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        started->why = std::strerror(errno);
        return;
    }
    started->channel.Reset(sockets[0]);
    Descriptor theirs(sockets[1]);
    const SpawnSettings settings(theirs.Get(), request.job_fd);
    if (!settings.Usable()) {
        started->why = std::strerror(errno);
        return;
    }
    // The process checks that its parent is still this one.
    std::string parent = std::to_string(getpid());
    char* argv[] = {const_cast<char*>(program_path.c_str()), parent.data(), nullptr};
    const int error =
        posix_spawn(&started->pid, program_path.c_str(), settings.Actions(), settings.Attributes(), argv, environ);
    if (error != 0) {
        started->pid = -1;
        started->why = program_path + ": " + std::strerror(error);
        return;
    }
    started->pidfd.Reset(pidfd_open(started->pid, 0));
}

bool SendRequest(int channel, const InterpreterProcess::Request& request) {
    for (const std::string& argument : request.arguments) {
        if (!SendText(channel, FrameKind::kArgument, argument.data(), argument.size()))
            return false;
    }
    return SendText(channel, FrameKind::kTempFolder, request.temp_folder.data(), request.temp_folder.size()) &&
           SendNumbers(channel, FrameKind::kMemoryLimit, {request.memory_limit}) &&
           SendFrame(channel, FrameKind::kStart, nullptr, 0);
}

void Signal(const Started& started, int signal) {
    if (started.pidfd.Get() < 0 || pidfd_send_signal(started.pidfd.Get(), signal, nullptr, 0) != 0)
        kill(started.pid, signal);  // the process is not reaped before the end: its number is its own
}

// Follows one started process to its end, handing on what it reports.
class Session {
public:
    Session(Started& started, RunReports& reports) : started_(started), reports_(reports) {}

    // Returns the wait status of the ended process.
    int FollowToTheEnd() {
        Clock::time_point next_ask = Clock::now();
        while (!ended_ || channel_open_) {
            HandOnFrames();
            const Clock::time_point now = Clock::now();
            if (now >= next_ask) {
                next_ask = now + kAskInterval;
                AskAboutStopping();
            }
            if (kill_at_ && now >= *kill_at_ && !ended_) {
                Signal(started_, SIGKILL);
                kill_at_.reset();
            }
            if (ended_) {
                ReadWhatIsLeft();
                break;
            }
            Wait(std::min(next_ask, kill_at_.value_or(next_ask)) - now);
        }
        return status_;
    }

private:
    void AskAboutStopping() {
        reports_.CallerAsksToStop();
        StopWhenAsked();
    }

    // Told first, so that an ordinary run ends cleanly at its next poll;
    // killed when it does not end within the grace.
    void StopWhenAsked() {
        if (!reports_.StopAsked() || stop_sent_)
            return;
        stop_sent_ = true;
        Signal(started_, SIGUSR1);
        kill_at_ = Clock::now() + kStopGrace;
    }

    void HandOnFrames() {
        Frame frame;
        while (channel_open_ && reader_.Next(&frame)) {
            const std::optional<Frame> answer = reports_.Take(frame);
            if (answer && !SendFrame(started_.channel.Get(), answer->kind, answer->payload.data(), answer->payload.size()))
                channel_open_ = false;
            StopWhenAsked();
        }
    }

    void Wait(Clock::duration timeout) {
        pollfd watched[2] = {{started_.pidfd.Get(), POLLIN, 0}, {channel_open_ ? started_.channel.Get() : -1, POLLIN, 0}};
        const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
        const int ready = poll(watched, 2, static_cast<int>(std::clamp<long long>(milliseconds, 0, kAskInterval.count())));
        if (ready < 0)
            return;
        if (watched[1].revents != 0)
            Read();
        if (watched[0].revents != 0 || started_.pidfd.Get() < 0)
            Reap(WNOHANG);
    }

    void Read() {
        switch (reader_.Fill(started_.channel.Get())) {
        case FrameReader::kRead:
        case FrameReader::kNothingYet:
            return;
        case FrameReader::kEnded:
            channel_open_ = false;
            return;
        case FrameReader::kFailed:
            // Not a frame of ours: the process is no longer itself.
            channel_open_ = false;
            Signal(started_, SIGKILL);
            return;
        }
    }

    // Once the process has ended, what it sent is still in the channel.
    void ReadWhatIsLeft() {
        while (channel_open_) {
            HandOnFrames();
            const FrameReader::Status status = reader_.Fill(started_.channel.Get());
            if (status == FrameReader::kNothingYet)
                break;  // nobody else holds its end: nothing more comes
            if (status != FrameReader::kRead)
                channel_open_ = false;
        }
        HandOnFrames();
    }

    void Reap(int options) {
        int status = 0;
        const pid_t reaped = waitpid(started_.pid, &status, options);
        if (reaped == started_.pid || (reaped < 0 && errno == ECHILD)) {
            ended_ = true;
            status_ = reaped == started_.pid ? status : 0;
        }
    }

    Started& started_;
    RunReports& reports_;
    FrameReader reader_;
    bool channel_open_ = true;
    bool ended_ = false;
    bool stop_sent_ = false;
    int status_ = 0;
    std::optional<Clock::time_point> kill_at_;
};

}  // namespace

InterpreterProcess::Outcome InterpreterProcess::Run(const Request& request, RunReports& reports) {
    Outcome outcome;
    Started started;
    Start(request, &started);
    if (started.pid < 0) {
        outcome.why = started.why;
        return outcome;
    }
    // A process that died at once shows as such below.
    SendRequest(started.channel.Get(), request);
    Session session(started, reports);
    const int status = session.FollowToTheEnd();

    outcome.memory_limit_reached = reports.MemoryLimitReached();
    outcome.no_room_error = reports.NoRoomError();
    if (reports.StopAsked()) {
        outcome.ending = Ending::kStopped;
    } else if (WIFSIGNALED(status)) {
        outcome.ending = Ending::kSignal;
        outcome.signal = WTERMSIG(status);
    } else if (reports.HasResult()) {
        outcome.ending = Ending::kResult;
        outcome.result = reports.Result();
    } else {
        outcome.ending = Ending::kNoResult;
        outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    }
    return outcome;
}

}  // namespace orvogs
