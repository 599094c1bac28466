#pragma once
#include "FileOpCommand.h"

#include <rozozerezeda/io/NamedPipe.h>
#include <rozozerezeda/ncomm/NCHost.h>

#include <cstdint>
#include <map>
#include <string>

/// The service's socket folder unless KORVANE_SERVICE_DIR names another one.
inline constexpr const char* kDefaultServiceFolder = "/run/korvane-extensions-service";
/// The socket in the service folder: the name clients connect to.
inline constexpr const char* kServiceSocketName = "com.korvane.extensions.service.sock";
/// The single-instance lock file in the service folder.
inline constexpr const char* kServiceLockName = "service.lock";

/// How long a new connection may take for its hello and handshake unless KORVANE_SERVICE_HELLO_TIMEOUT
/// says otherwise.
inline constexpr double kDefaultHelloSeconds = 10.0;
/// How long an established connection may wait between requests unless KORVANE_SERVICE_IDLE_TIMEOUT
/// says otherwise.
inline constexpr double kDefaultIdleSeconds = 60.0;
/// How long a request may take to arrive once its first byte came, and a reply to be taken by the
/// client, unless KORVANE_SERVICE_REQUEST_TIMEOUT says otherwise.
inline constexpr double kDefaultRequestSeconds = 30.0;

/// Bytes that requests being read and handled may hold at once, across all connections, unless
/// KORVANE_SERVICE_REQUEST_MEMORY says otherwise (in mebibytes).
inline constexpr int64_t kDefaultRequestMemoryBytes = int64_t{256} << 20;
/// Levels below its top that a tree copied or deleted may have unless KORVANE_SERVICE_MAX_DEPTH says
/// otherwise.
inline constexpr int kDefaultMaxTreeDepth = 1024;
/// Seconds over which repeated lines about failed connections are counted instead of written.
inline constexpr double kErrorLineSeconds = 10.0;

/// What startFileOperationServer needs.
struct ServiceSettings
{
    std::string socketPath;
    rozozerezeda::io::PipeAccess access;
    /// The service log's folder; empty keeps the log off.
    std::string logFolder;
    /// Seconds a new connection has to finish the hello and the handshake before it is dropped.
    double helloSeconds = kDefaultHelloSeconds;
    /// Seconds an established connection may wait between requests before it is dropped.
    double idleSeconds = kDefaultIdleSeconds;
    /// Seconds a request may take once its first byte came (and a reply to be taken) before the connection
    /// is dropped.
    double requestSeconds = kDefaultRequestSeconds;
    /// Bytes that requests may hold at once across all connections; a request beyond it is refused.
    int64_t requestMemoryBytes = kDefaultRequestMemoryBytes;
    /// Levels below its top that a tree copied or deleted may have.
    int maxTreeDepth = kDefaultMaxTreeDepth;
};

/// The request host's delegate: runs the command that the request names.
class Delegate final : public rozozerezeda::ncomm::INCHost::IDelegate
{
public:
    /// "Delegate".
    rozozerezeda::data::IVCString* delegateName() const override;
    /// Unknown names raise base::VCException "Unknown request".
    void handleRequest(rozozerezeda::ncomm::INCHost::IRequest* request) override;
    /// As the default (a client that hung up between messages is not logged), but of each kind of
    /// failure (its class and its message up to the first ":") only the first of an interval of
    /// kErrorLineSeconds is written; the others are counted, and reportConnectionErrors writes the count.
    void handleError(const rozozerezeda::base::IVCException& exception) override;
    /// As the default, with the same bound on repeated lines as handleError (the kind of a refusal is
    /// "a refused request, " and the exception's kind).
    void requestRefused(const rozozerezeda::base::IVCException& exception) override;
    /// As the default, with the same bound on repeated lines as handleError (the kind of a drop is "a
    /// missed deadline, " and the exception's kind, which names the deadline).
    void connectionDropped(const rozozerezeda::base::IVCException& timeOut) override;
};

/// The twelve commands by request name (case matters). Built once, on first use; read-only afterwards.
const std::map<std::string, CFileOpCommand*>& commandTable();

/// Sets up the log, the pipe server and the request host. Raises when the socket cannot be made; a log
/// folder that cannot be used leaves the log off, with one warning line on standard error.
void startFileOperationServer(const ServiceSettings& settings);
/// Starts the accept thread (acceptLoop).
void startAcceptThread();
/// The accept thread's body: hands every accepted connection to its own worker until the server closes.
/// A failed accept while the server is open is logged as connection failures are (one line of each kind
/// per interval, the others counted) and the loop tries again after a wait that doubles, from 10 ms up
/// to a second, while accepts keep failing.
void acceptLoop();
/// Closes the server and waits for the accept thread, ends the reading side of every connection so that
/// workers finish their current request (its reply included) and end, waits up to graceSeconds for them,
/// writes the counts of failed connections held back so far, then ends the log. Answers whether every
/// worker had ended.
bool stopFileOperationServer(double graceSeconds);

/// Writes the counts of failed connections and failed accepts whose interval has ended; answers the
/// milliseconds until the next interval ends, -1 when none runs. Called by the main thread.
int reportConnectionErrors();
/// A descriptor that becomes readable when a new interval of failed connections began, so that the main
/// thread waits again with reportConnectionErrors's answer. Reading it clears it.
int connectionErrorWakeHandle();

/// Asks the main thread to stop the service (from any thread).
void requestServiceQuit();
/// A descriptor that becomes readable once requestServiceQuit was called.
int serviceQuitHandle();

/// Whether the process has root's rights (effective user ID 0).
bool isProcessElevated();

/// The two connection commands, which live with the entry point.
CFileOpCommand* testConnectionCommand();
CFileOpCommand* quitCommand();
