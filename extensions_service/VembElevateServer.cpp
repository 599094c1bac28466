#include "VembElevateServer.h"

#include "AddPermissionCommand.h"
#include "CopyFileCommand.h"
#include "CreateDirectoryCommand.h"
#include "DeleteFileCommand.h"
#include "ErrorLineLimiter.h"
#include "ExistCommand.h"
#include "IsDirectoryCommand.h"
#include "IsDirectoryEmptyCommand.h"
#include "IsFileCommand.h"
#include "IsLinkCommand.h"
#include "MakeReadableCommand.h"
#include "ServiceLogger.h"
#include "TreeWalk.h"

#include <rozozerezeda/Rozozerezeda.h>

#include <Poco/Exception.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace rozozerezeda;

namespace {

io::WinPipeServer* gServer = nullptr;
ncomm::NCHost* gHost = nullptr;
thread::Thread* gAcceptThread = nullptr;

/// The kind of a failed connection, for counting: the exception's class and its message up to the first
/// ":" (where the client's own text begins), at most 80 bytes, control characters as "?".
std::string errorKind(const base::IVCException& exception)
{
    std::string message = exception.Message() ? data::ToUTF8(exception.Message()) : std::string();
    message = message.substr(0, std::min(message.find(':'), std::size_t{80}));
    for (char& c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return std::string(ClassNameOf(typeid(exception))) + ": " + message;
}

ErrorLineLimiter& connectionErrors()
{
    static ErrorLineLimiter limiter(kErrorLineSeconds, [](const std::string& kind, int64_t count, double seconds) {
        util::LogError("NComm: %lld more connections ended by %s in the last %g seconds",
                       static_cast<long long>(count), kind.c_str(), seconds);
    });
    return limiter;
}

/// Failed accepts are tries, not connections (a client waits through several): counted apart.
ErrorLineLimiter& acceptErrors()
{
    static ErrorLineLimiter limiter(kErrorLineSeconds, [](const std::string& kind, int64_t count, double seconds) {
        util::LogError("NComm: %lld more accepts failed with %s in the last %g seconds", static_cast<long long>(count),
                       kind.c_str(), seconds);
    });
    return limiter;
}

/// Wakes the accept thread from its wait after a failed accept when the server closes.
std::mutex gAcceptMutex;
std::condition_variable gAcceptWake;

/// The wait after the first of a run of failed accepts, and the longest one: the wait doubles while they
/// go on (descriptors used up stay so for a while), so that the thread does not spin, and a client is
/// served at most the longest wait after the failure ends.
constexpr std::chrono::milliseconds kFirstAcceptWait{10};
constexpr std::chrono::milliseconds kLongestAcceptWait{1000};

} // namespace

data::IVCString* Delegate::delegateName() const
{
    return data::AutoStringUTF8(ClassNameOf(typeid(*this)));
}

void Delegate::handleRequest(ncomm::INCHost::IRequest* request)
{
    const std::string name = data::ToUTF8(request->requestName());
    const auto& table = commandTable();
    const auto command = table.find(name);
    if (command == table.end())
        base::RaiseError("Unknown request");
    // File-system redirection of 32-bit programs does not exist here: paths reach the file system as given.
    command->second->execute(request);
}

namespace {

/// Whether a line of the kind is written now; wakes the main thread when it began an interval, so that
/// the count goes out when the interval ends.
bool admitErrorLine(ErrorLineLimiter& limiter, const std::string& kind)
{
    bool started = false;
    if (!limiter.admit(kind, ErrorLineLimiter::Clock::now(), &started))
        return false;
    if (started)
    {
        const uint64_t one = 1;
        (void)!::write(connectionErrorWakeHandle(), &one, sizeof one);
    }
    return true;
}

} // namespace

void Delegate::handleError(const base::IVCException& exception)
{
    if (dynamic_cast<const io::VCEndOfFile*>(&exception))
        return;
    if (admitErrorLine(connectionErrors(), errorKind(exception)))
        IDelegate::handleError(exception);
}

void Delegate::requestRefused(const base::IVCException& exception)
{
    if (admitErrorLine(connectionErrors(), "a refused request, " + errorKind(exception)))
        IDelegate::requestRefused(exception);
}

void Delegate::connectionDropped(const base::IVCException& timeOut)
{
    if (admitErrorLine(connectionErrors(), "a missed deadline, " + errorKind(timeOut)))
        IDelegate::connectionDropped(timeOut);
}

int reportConnectionErrors()
{
    uint64_t pending = 0;
    (void)!::read(connectionErrorWakeHandle(), &pending, sizeof pending);
    const int connections = connectionErrors().report();
    const int accepts = acceptErrors().report();
    return connections < 0 ? accepts : accepts < 0 ? connections : std::min(connections, accepts);
}

int connectionErrorWakeHandle()
{
    static const int handle = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return handle;
}

const std::map<std::string, CFileOpCommand*>& commandTable()
{
    static const std::map<std::string, CFileOpCommand*> table = [] {
        static CCopyFileCommand copyFile;
        static CCreateDirectoryCommand createDirectory;
        static CDeleteFileCommand deleteFile;
        static CExistCommand exist;
        static CIsFileCommand isFile;
        static CIsDirectoryCommand isDirectory;
        static CIsLinkCommand isLink;
        static CIsDirectoryEmptyCommand isDirectoryEmpty;
        static CAddPermissionCommand addPermission;
        static CMakeReadableCommand makeReadable;
        CFileOpCommand* commands[] = {
            &copyFile, &createDirectory,  &deleteFile,    &exist,        &isFile,                 &isDirectory,
            &isLink,   &isDirectoryEmpty, &addPermission, &makeReadable, testConnectionCommand(), quitCommand(),
        };
        std::map<std::string, CFileOpCommand*> byName;
        for (CFileOpCommand* command : commands)
            byName.emplace(command->name(), command);
        return byName;
    }();
    return table;
}

void startFileOperationServer(const ServiceSettings& settings)
{
    try
    {
        initServiceLogger(settings.logFolder);
    }
    catch (const Poco::Exception& e)
    {
        util::LogAt(util::kLevelWarn, "KorvaneExtensionsService: no service log, its folder cannot be used: %s",
                    e.displayText().c_str());
    }
    base::PoolScope pool;
    (void)commandTable();
    if (serviceQuitHandle() < 0 || connectionErrorWakeHandle() < 0)
        system::RaiseSysError("eventfd", errno);
    Release(gServer);
    gServer = nullptr;
    Release(gHost);
    gHost = nullptr;
    Ref<data::IVCString> name(data::MakeStringUTF8(settings.socketPath));
    gServer = Retain(io::WinPipeServer::Make(name, settings.access));
    Ref<Delegate> delegate(new Delegate);
    gHost = Retain(ncomm::NCHost::Make(delegate));
    gHost->SetOpeningDeadline(settings.helloSeconds);
    gHost->SetIdleDeadline(settings.idleSeconds);
    gHost->SetRequestDeadline(settings.requestSeconds);
    gHost->SetRequestMemory(settings.requestMemoryBytes);
    fileops::setMaxTreeDepth(settings.maxTreeDepth);
    SERVICE_LOG_DEBUG("Server initialized");
}

void startAcceptThread()
{
    base::PoolScope pool;
    Ref<thread::IVCRunnable> body(thread::impl::Runnable::Make([] { acceptLoop(); }));
    gAcceptThread = Retain(thread::StartThread(body));
}

void acceptLoop()
{
    std::chrono::milliseconds wait = kFirstAcceptWait;
    for (;;)
    {
        base::PoolScope pool;
        try
        {
            gHost->serveInBackground(gServer->Accept());
            wait = kFirstAcceptWait;
        }
        catch (const base::IVCException& e)
        {
            if (!gServer->IsOpen())
                return;
            // A failed accept (no descriptors or threads left) ends nothing but that accept.
            if (admitErrorLine(acceptErrors(), errorKind(e)))
                e.Log(util::kLevelError);
            std::unique_lock<std::mutex> lock(gAcceptMutex);
            gAcceptWake.wait_for(lock, wait, [] { return !gServer->IsOpen(); });
            wait = std::min(2 * wait, kLongestAcceptWait);
        }
    }
}

bool stopFileOperationServer(double graceSeconds)
{
    if (gServer)
    {
        gServer->Close();
        std::lock_guard<std::mutex> lock(gAcceptMutex); // a waiting accept thread sees the server closed
        gAcceptWake.notify_all();
    }
    if (gAcceptThread)
    {
        gAcceptThread->Join();
        Release(gAcceptThread);
        gAcceptThread = nullptr;
    }
    bool idle = true;
    if (gServer && gHost)
    {
        gServer->ShutdownConnections();
        idle = gHost->waitUntilIdleFor(graceSeconds);
    }
    connectionErrors().reportAll();
    acceptErrors().reportAll();
    endServiceLogger();
    if (idle)
    {
        Release(gHost);
        gHost = nullptr;
        Release(gServer);
        gServer = nullptr;
    }
    return idle;
}

int serviceQuitHandle()
{
    static const int handle = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return handle;
}

void requestServiceQuit()
{
    const uint64_t one = 1;
    (void)!::write(serviceQuitHandle(), &one, sizeof one);
}

bool isProcessElevated()
{
    return ::geteuid() == 0;
}
