// KorvaneExtensionsService: the privileged file-operation service. One copy runs at a time; it serves the
// ncomm protocol on a Unix-domain socket, one worker thread per connection, until a client sends
// "QuitServer" or the process gets SIGTERM, SIGINT or SIGHUP. Its settings come from the environment;
// kUsage below lists them, with the exit codes.
//
// The service takes its hard limit of open files as its soft one: a copy holds two descriptors per level of
// its tree, a delete one.
#include "CreationMask.h"
#include "StagingRecords.h"
#include "VembElevateServer.h"

#include <rozozerezeda/Rozozerezeda.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <locale>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sstream>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace rozozerezeda;

namespace {

constexpr int kExitAlreadyRunning = 7;
constexpr int kExitCannotStart = 2;

/// What --help prints, and what an unknown argument gets on standard error.
constexpr const char* kUsage =
    "Usage: KorvaneExtensionsService [--help]\n"
    "Serves file operations to root (and a group's members) on a Unix-domain socket, until a client sends\n"
    "\"QuitServer\" or the process gets SIGTERM, SIGINT or SIGHUP. Run it as root. It takes no argument but\n"
    "--help (or -h); its settings come from the environment:\n"
    "  KORVANE_SERVICE_DIR              the socket folder (default /run/korvane-extensions-service)\n"
    "  KORVANE_SERVICE_GROUP            a group (name or number) whose members may connect besides root\n"
    "  KORVANE_SERVICE_LOG_DIR          the service log's folder (default: none, the log is off)\n"
    "  KORVANE_SERVICE_HELLO_TIMEOUT    seconds a new connection has for its hello and handshake (default 10)\n"
    "  KORVANE_SERVICE_IDLE_TIMEOUT     seconds a connection may wait between requests (default 60)\n"
    "  KORVANE_SERVICE_REQUEST_TIMEOUT  seconds a request may take to arrive once its first byte came, and a\n"
    "                                   reply to be taken (default 30)\n"
    "                                   (each time-out a decimal number of seconds from 0.1 to 3600)\n"
    "  KORVANE_SERVICE_REQUEST_MEMORY   mebibytes that requests being read and handled may hold at once\n"
    "                                   (default 256, from 1 to 65536)\n"
    "  KORVANE_SERVICE_MAX_DEPTH        levels below its top that a tree copied or deleted may have\n"
    "                                   (default 1024, from 1 to 1000000)\n"
    "Exit codes: 0 after a quit request or a signal (and after --help), 7 when another copy runs, 2 when the\n"
    "service cannot start (an unknown argument or setting too).\n";

/// Answers the exit code when the command line ends the program before it starts (--help, or anything
/// else it does not take), -1 when the service is to start.
int commandLineExit(int argc, char** argv)
{
    if (argc <= 1)
        return -1;
    const std::string first = argv[1];
    if (argc == 2 && (first == "--help" || first == "-h"))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::string unknown = first == "--help" || first == "-h" ? argv[2] : first;
    std::fprintf(stderr, "KorvaneExtensionsService: unknown argument %s\n%s", unknown.c_str(), kUsage);
    return kExitCannotStart;
}

/// How long shutdown waits for workers to finish their current request.
constexpr double kShutdownGraceSeconds = 5.0;

/// "TestConnection": answers whether the service runs with root's rights.
class CTestConnectionCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "TestConnection"; }
    void execute(ncomm::INCHost::IRequest* request) override { putResults(request, isProcessElevated()); }
};

/// "QuitServer": answers "result" → false and asks the main thread to stop the service; the reply goes
/// out before the process ends.
class CQuitCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "QuitServer"; }
    void execute(ncomm::INCHost::IRequest* request) override
    {
        request->resultMap()->Put(data::MakeLiteral("result"), data::MakeBool(false));
        requestServiceQuit();
    }
};

int fail(const std::string& text)
{
    std::fprintf(stderr, "KorvaneExtensionsService: %s\n", text.c_str());
    return kExitCannotStart;
}

std::string environmentText(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

/// Makes the socket folder when missing (mode 0755) and checks that nobody but its owner, this process's
/// user, can change what lies in it. Answers an error text, empty when the folder is fit.
std::string prepareServiceFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0755) == 0)
    {
        if (::chmod(folder.c_str(), 0755) != 0)
            return "cannot set the mode of " + folder + ": " + std::strerror(errno);
    }
    else if (errno != EEXIST)
    {
        return "cannot make the folder " + folder + ": " + std::strerror(errno);
    }
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0)
        return "cannot inspect " + folder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder";
    if (st.st_uid != ::geteuid())
        return folder + " belongs to another user";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return folder + " is writable by other users";
    return std::string();
}

/// The group that KORVANE_SERVICE_GROUP names (a name or a number), kNoGroup when it is not set.
bool accessGroup(gid_t& group, std::string& error)
{
    const std::string text = environmentText("KORVANE_SERVICE_GROUP", "");
    group = io::PipeAccess::kNoGroup;
    if (text.empty())
        return true;
    std::vector<char> buffer(16384);
    struct group entry;
    struct group* found = nullptr;
    if (::getgrnam_r(text.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    {
        group = found->gr_gid;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(text.c_str(), &end, 10);
    if (errno == 0 && end && *end == '\0' && text[0] >= '0' && text[0] <= '9' && number < 0xFFFFFFFFul)
    {
        group = static_cast<gid_t>(number);
        return true;
    }
    error = "unknown group " + text;
    return false;
}

/// The time-out that the variable gives (a decimal number of seconds from 0.1 to an hour: a shorter one
/// would serve almost no client), `fallback` when it is not set.
bool timeoutSetting(const char* name, double fallback, double& seconds, std::string& error)
{
    const std::string text = environmentText(name, "");
    seconds = fallback;
    if (text.empty())
        return true;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    if ((in >> value) && (in >> std::ws).eof() && value >= 0.1 && value <= 3600.0)
    {
        seconds = value;
        return true;
    }
    error = std::string(name) + " must be a number of seconds from 0.1 to 3600, not " + text;
    return false;
}

/// The whole number the text holds (digits alone) when it lies from `low` to `high`.
bool wholeNumberIn(const std::string& text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && text[0] >= '0' && text[0] <= '9' && value >= low && value <= high;
}

/// The request memory that KORVANE_SERVICE_REQUEST_MEMORY gives in mebibytes (a whole number from 1 to
/// 65536), `fallback` bytes when it is not set.
bool memorySetting(const char* name, int64_t fallback, int64_t& bytes, std::string& error)
{
    const std::string text = environmentText(name, "");
    bytes = fallback;
    long long mebibytes = 0;
    if (text.empty())
        return true;
    if (wholeNumberIn(text, 1, 65536, mebibytes))
    {
        bytes = static_cast<int64_t>(mebibytes) << 20;
        return true;
    }
    error = std::string(name) + " must be a whole number of mebibytes from 1 to 65536, not " + text;
    return false;
}

/// The tree depth that KORVANE_SERVICE_MAX_DEPTH gives (a whole number from 1 to 1000000), `fallback` when
/// it is not set.
bool depthSetting(const char* name, int fallback, int& levels, std::string& error)
{
    const std::string text = environmentText(name, "");
    levels = fallback;
    long long value = 0;
    if (text.empty())
        return true;
    if (wholeNumberIn(text, 1, 1000000, value))
    {
        levels = static_cast<int>(value);
        return true;
    }
    error = std::string(name) + " must be a whole number from 1 to 1000000, not " + text;
    return false;
}

/// Raises the soft limit of open files to the hard one, which walks of deep trees need: the common soft
/// limit of 1,024 would stop a copy near 500 levels, below the default depth limit. Where it cannot be
/// raised, it stays as it is.
void raiseOpenFileLimit()
{
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max)
    {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

/// Blocks SIGTERM, SIGINT and SIGHUP, so that the main thread alone takes them (every thread started later
/// inherits the mask), and answers a descriptor that reads them; -1 when it cannot be made.
int stopSignalHandle()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return ::signalfd(-1, &signals, SFD_CLOEXEC);
}

/// Waits for a stop signal or a quit request, writing the counts of failed connections as they fall due.
void waitForStop(int signalHandle)
{
    pollfd waits[3] = {{signalHandle, POLLIN, 0}, {serviceQuitHandle(), POLLIN, 0},
                       {connectionErrorWakeHandle(), POLLIN, 0}};
    for (;;)
    {
        const int ready = ::poll(waits, 3, reportConnectionErrors());
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0 && (waits[0].revents != 0 || waits[1].revents != 0))
            return;
    }
}

/// Reads the settings from the environment into `settings`, the socket in `folder`; answers an error text,
/// empty when every setting is valid.
std::string readSettings(const std::string& folder, ServiceSettings& settings)
{
    settings.socketPath = folder + "/" + kServiceSocketName;
    settings.logFolder = environmentText("KORVANE_SERVICE_LOG_DIR", "");
    std::string error;
    if (!accessGroup(settings.access.group, error))
        return error;
    settings.access.mode = settings.access.group == io::PipeAccess::kNoGroup ? 0600 : 0660;
    if (!timeoutSetting("KORVANE_SERVICE_HELLO_TIMEOUT", kDefaultHelloSeconds, settings.helloSeconds, error)
        || !timeoutSetting("KORVANE_SERVICE_IDLE_TIMEOUT", kDefaultIdleSeconds, settings.idleSeconds, error)
        || !timeoutSetting("KORVANE_SERVICE_REQUEST_TIMEOUT", kDefaultRequestSeconds, settings.requestSeconds, error)
        || !memorySetting("KORVANE_SERVICE_REQUEST_MEMORY", kDefaultRequestMemoryBytes, settings.requestMemoryBytes,
                          error)
        || !depthSetting("KORVANE_SERVICE_MAX_DEPTH", kDefaultMaxTreeDepth, settings.maxTreeDepth, error))
        return error;
    return std::string();
}

/// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no file the service opens later
/// (its lock file, a log) takes that number and gets what goes to the standard streams. Answers false when
/// one stays closed.
bool fillStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
    {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0)
            return false;
        if (opened != fd)
        {
            const bool moved = ::dup2(opened, fd) == fd;
            ::close(opened);
            if (!moved)
                return false;
        }
    }
    return true;
}

} // namespace

CFileOpCommand* testConnectionCommand()
{
    static CTestConnectionCommand command;
    return &command;
}

CFileOpCommand* quitCommand()
{
    static CQuitCommand command;
    return &command;
}

int main(int argc, char** argv)
{
    if (!fillStandardDescriptors())
        return kExitCannotStart;
    const int early = commandLineExit(argc, argv);
    if (early >= 0)
        return early;
    std::signal(SIGPIPE, SIG_IGN);
    raiseOpenFileLimit();
    fileops::keepCreationMask(); // while no other thread runs, and before descriptors can run out
#ifdef __GLIBC__
    // Large request buffers are mapped on their own and go back to the system when freed, whatever
    // sizes were freed before (a fixed threshold keeps the allocator from raising it).
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    const std::string folder = environmentText("KORVANE_SERVICE_DIR", kDefaultServiceFolder);

    // One copy at a time: the lock is taken before anything else is touched.
    const std::string folderError = prepareServiceFolder(folder);
    if (!folderError.empty())
        return fail(folderError);
    const std::string lockPath = folder + "/" + kServiceLockName;
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return fail("cannot open the lock file " + lockPath + ": " + std::strerror(errno));
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EWOULDBLOCK)
            return fail("cannot lock " + lockPath + ": " + std::strerror(errno));
        std::fputs("Plugrove Escalated Server is running, just return!", stdout);
        std::fflush(stdout);
        return kExitAlreadyRunning;
    }
    // Copies that the last run left unfinished leave their staging folders, which go now.
    const std::string recordError = fileops::keepStagingRecords(folder + "/" + fileops::kStagingRecordFolderName);
    if (!recordError.empty())
        return fail(recordError);

    ServiceSettings settings;
    const std::string settingsError = readSettings(folder, settings);
    if (!settingsError.empty())
        return fail(settingsError);

    const int signalHandle = stopSignalHandle();
    if (signalHandle < 0)
        return fail(std::string("cannot wait for signals: ") + std::strerror(errno));

    // We hold the lock, so a socket file left at the path is a dead copy's.
    struct stat st;
    if (::lstat(settings.socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(settings.socketPath.c_str());
    try
    {
        startFileOperationServer(settings);
        startAcceptThread();
    }
    catch (const base::IVCException& e)
    {
        return fail("cannot start serving on " + settings.socketPath + ": " + data::ToUTF8(e.Message()));
    }
    catch (const std::exception& e)
    {
        return fail(std::string("cannot start: ") + e.what());
    }

    waitForStop(signalHandle);
    if (!stopFileOperationServer(kShutdownGraceSeconds))
    {
        // A worker is still busy (a long copy): end without running static destructors under it.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
