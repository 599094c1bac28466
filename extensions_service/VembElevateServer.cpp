#include "VembElevateServer.h"

#include "CopyFileCommand.h"
#include "CreateDirectoryCommand.h"
#include "DeleteFileCommand.h"
#include "ExistCommand.h"
#include "IsDirectoryCommand.h"
#include "IsDirectoryEmptyCmd.h"
#include "IsFileCommand.h"
#include "IsLinkCommand.h"
#include "ServiceLogger.h"
#include "addExecPermissionCmd.h"
#include "makeReadableCmd.h"

#include <rozozerezeda/Rozozerezeda.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

using namespace rozozerezeda;

namespace {

io::WinPipeServer* gServer = nullptr;
ncomm::NCHost* gHost = nullptr;
thread::Thread* gAcceptThread = nullptr;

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
    initServiceLogger(settings.logFolder);
    base::PoolScope pool;
    (void)commandTable();
    if (serviceQuitHandle() < 0)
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
    for (;;)
    {
        base::PoolScope pool;
        try
        {
            gHost->serveInBackground(gServer->Accept());
        }
        catch (const base::IVCException& e)
        {
            if (!gServer->IsOpen())
                return;
            // A failed accept (no descriptors left, a client that vanished) ends nothing but that accept.
            e.Log(util::kLevelError);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

bool stopFileOperationServer(double graceSeconds)
{
    if (gServer)
        gServer->Close();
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
