/*
 * Implements the test side of the service protocol over a Unix socket, and starts and stops the
 * service program for tests. A value is written as a big-endian 32-bit kind tag followed by its
 * payload. Strings and data are padded to a multiple of four bytes, and lists and maps are encoded
 * recursively. ServiceClient::open must succeed before requests: it swaps the 8-byte hellos, then
 * handshake maps. ServiceProcess spawns the program with standard output and error sent to files
 * in its own temporary folder; waitReady and waitExit poll against a deadline, and the destructor
 * kills, reaps and echoes any sanitizer report.
 */
#include "ServiceClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process's own environment, copied and filtered by the ServiceProcess constructor for the
// child.
extern char** environ;

namespace {

/// How long a read waits for the service's next byte, and the start and the exit for the service. A large
/// request under a sanitizer on a busy machine can keep the service silent for many seconds; only a fault
/// makes the wait run out, and a peer that hangs up ends it at once.
constexpr int kServiceWaitMs = 60000;

/// The deadlines that a service started for a test has an hour for unless the test sets them: a test's
/// client on a busy machine may wait many seconds between its steps, and only the tests of the deadlines
/// themselves need them short.
constexpr const char* kPatientDeadlines[] = {"KORVANE_SERVICE_HELLO_TIMEOUT", "KORVANE_SERVICE_IDLE_TIMEOUT",
                                             "KORVANE_SERVICE_REQUEST_TIMEOUT"};

// Writes the most significant byte first: 0x0102012C becomes the bytes 01 02 01 2C.
void put32(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The high 32 bits go first, so a 64-bit value is two big-endian halves in order.
void put64(std::string& out, uint64_t v)
{
    put32(out, static_cast<uint32_t>(v >> 32));
    put32(out, static_cast<uint32_t>(v));
}

// Appends the 32-bit kind tag, then a payload whose shape depends on the kind; list items and map
// keys and values recurse through here.
void encodeInto(std::string& out, const Wire& v)
{
    put32(out, static_cast<uint32_t>(v.kind));
    switch (v.kind)
    {
    case Wire::kNull:
        break;
    case Wire::kInt:
    case Wire::kBool:
        // Only the low 32 bits of number are written for ints and bools.
        put32(out, static_cast<uint32_t>(v.number));
        break;
    case Wire::kDouble: {
        uint64_t bits;
        // The double's bit pattern is copied unchanged, so the receiver gets the exact IEEE value.
        std::memcpy(&bits, &v.real, sizeof bits);
        put64(out, bits);
        break;
    }
    case Wire::kString:
    case Wire::kData:
        put32(out, static_cast<uint32_t>(v.text.size()));
        out += v.text;
        // Pads to a multiple of four: a 5-byte text gets (4 - 1) % 4 = 3 zero bytes, and a 4-byte
        // text gets (4 - 0) % 4 = 0.
        out.append((4 - v.text.size() % 4) % 4, '\0');
        break;
    case Wire::kList:
        put32(out, static_cast<uint32_t>(v.items.size()));
        for (const Wire& item : v.items)
            encodeInto(out, item);
        break;
    case Wire::kMap:
        put32(out, static_cast<uint32_t>(v.entries.size()));
        for (const auto& entry : v.entries)
        {
            encodeInto(out, entry.first);
            encodeInto(out, entry.second);
        }
        break;
    case Wire::kInt64:
    case Wire::kDate:
        put64(out, static_cast<uint64_t>(v.number));
        break;
    }
}

} // namespace

Wire Wire::integer(int32_t v)
{
    Wire w;
    w.kind = kInt;
    w.number = v;
    return w;
}

Wire Wire::integer64(int64_t v)
{
    Wire w;
    w.kind = kInt64;
    w.number = v;
    return w;
}

Wire Wire::boolean(bool v)
{
    Wire w;
    w.kind = kBool;
    w.number = v ? 1 : 0;
    return w;
}

Wire Wire::str(const std::string& v)
{
    Wire w;
    w.kind = kString;
    w.text = v;
    return w;
}

Wire Wire::list(std::vector<Wire> v)
{
    Wire w;
    w.kind = kList;
    w.items = std::move(v);
    return w;
}

Wire Wire::map(std::vector<std::pair<Wire, Wire>> v)
{
    Wire w;
    w.kind = kMap;
    w.entries = std::move(v);
    return w;
}

// Scans entries in order and returns the value of the first entry with a string key equal to key;
// keys of other kinds never match.
const Wire* Wire::get(const std::string& key) const
{
    for (const auto& entry : entries)
        if (entry.first.kind == kString && entry.first.text == key)
            return &entry.second;
    return nullptr;
}

bool Wire::operator==(const Wire& other) const
{
    // These fields are compared for every kind, so values built only through the factories compare
    // equal when their payloads match.
    if (kind != other.kind || number != other.number || text != other.text || items != other.items)
        return false;
    // real is compared only for doubles, because other kinds leave it at 0.0.
    if (kind == kDouble && real != other.real)
        return false;
    if (entries.size() != other.entries.size())
        return false;
    for (const auto& entry : entries) // maps compare without regard to order
    {
        bool found = false;
        for (const auto& theirs : other.entries)
            found = found || (theirs.first == entry.first && theirs.second == entry.second);
        if (!found)
            return false;
    }
    return true;
}

std::string Wire::show() const
{
    std::ostringstream out;
    switch (kind)
    {
    case kNull: out << "null"; break;
    case kInt: out << number; break;
    // The L suffix tells a 64-bit int apart from a 32-bit one in failure messages; data shows only
    // its length.
    case kInt64: out << number << "L"; break;
    case kBool: out << (number ? "true" : "false"); break;
    case kDouble: out << real; break;
    case kDate: out << "date(" << number << ")"; break;
    case kString: out << '"' << text << '"'; break;
    case kData: out << "data(" << text.size() << ")"; break;
    case kList:
        out << "[";
        for (std::size_t i = 0; i < items.size(); ++i)
            out << (i ? ", " : "") << items[i].show();
        out << "]";
        break;
    case kMap:
        out << "{";
        for (std::size_t i = 0; i < entries.size(); ++i)
            out << (i ? ", " : "") << entries[i].first.show() << ": " << entries[i].second.show();
        out << "}";
        break;
    }
    return out.str();
}

std::string encode(const Wire& value)
{
    std::string out;
    encodeInto(out, value);
    return out;
}

// Copies exactly four bytes of tag, so tag needs at least four characters; the defaults give
// 'VCNC' followed by 00 00 01 2C.
std::string helloBytes(int32_t protocol, const char* tag)
{
    std::string out(tag, 4);
    put32(out, static_cast<uint32_t>(protocol));
    return out;
}

// ---- ServiceClient

ServiceClient::ServiceClient(const std::string& socketPath)
{
    // SOCK_CLOEXEC keeps this descriptor from being inherited by processes that the test spawns.
    fFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path longer than sun_path, so such a path connects to the shortened name or
    // fails.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // On failure fFd is -1, which open checks first, so a failed connection makes open return
    // false.
    if (::connect(fFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fFd);
        fFd = -1;
    }
}

ServiceClient::~ServiceClient()
{
    if (fFd >= 0)
        ::close(fFd);
}

bool ServiceClient::sendBytes(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        // MSG_NOSIGNAL turns a peer that hung up into an EPIPE error instead of a SIGPIPE that
        // would kill the test process; the loop resends after partial writes.
        const ssize_t n = ::send(fFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ServiceClient::readBytes(std::string& out, std::size_t n)
{
    // The buffer is sized up front and filled in place, so after a failure its tail holds zero
    // bytes.
    out.assign(n, '\0');
    std::size_t done = 0;
    while (done < n)
    {
        pollfd p{fFd, POLLIN, 0};
        // The wait applies to each chunk, not the whole read, so bytes that keep trickling in can
        // extend a read beyond 60 seconds.
        if (::poll(&p, 1, kServiceWaitMs) <= 0)
            return false;
        const ssize_t got = ::recv(fFd, &out[done], n - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // A recv result of 0 means end of stream, so the connection ended before n bytes arrived.
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool ServiceClient::closedByPeer()
{
    pollfd p{fFd, POLLIN, 0};
    // A timeout or poll error counts as not closed.
    if (::poll(&p, 1, kServiceWaitMs) <= 0)
        return false;
    char c;
    const ssize_t n = ::recv(fFd, &c, 1, 0);
    // Consumes one byte if one was pending and then answers false; only end of stream or a reset
    // counts as closed.
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

bool ServiceClient::readInt32(int32_t& v)
{
    std::string b;
    if (!readBytes(b, 4))
        return false;
    const auto* u = reinterpret_cast<const unsigned char*>(b.data());
    v = static_cast<int32_t>((uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3]);
    return true;
}

bool ServiceClient::read(Wire& value)
{
    // Resets every field first, because operator== compares all of them and leftovers from an
    // earlier read would break comparisons.
    value = Wire();
    return readValue(value, 0);
}

bool ServiceClient::readValue(Wire& v, int depth)
{
    int32_t id;
    // Nesting deeper than 100 fails the read instead of recursing without bound.
    if (depth > 100 || !readInt32(id))
        return false;
    // kind is set before the tag is checked; an unknown tag falls through to default and fails.
    v.kind = static_cast<Wire::Kind>(id);
    int32_t a;
    int32_t b;
    std::string bytes;
    switch (id)
    {
    case Wire::kNull:
        return true;
    case Wire::kInt:
    case Wire::kBool:
        if (!readInt32(a))
            return false;
        v.number = a;
        return true;
    case Wire::kDouble:
    case Wire::kInt64:
    case Wire::kDate: {
        if (!readInt32(a) || !readInt32(b))
            return false;
        // The two halves are joined high first; for example a = 0 and b = 5 give 5.
        const uint64_t bits = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
        if (id == Wire::kDouble)
            std::memcpy(&v.real, &bits, sizeof bits);
        else
            v.number = static_cast<int64_t>(bits);
        return true;
    }
    case Wire::kString:
    case Wire::kData:
        // Reads the length rounded up to a multiple of four and keeps only the first a bytes: a =
        // 5 reads 8 and keeps 5; a negative length fails.
        if (!readInt32(a) || a < 0 || !readBytes(bytes, (static_cast<std::size_t>(a) + 3) & ~std::size_t(3)))
            return false;
        v.text = bytes.substr(0, static_cast<std::size_t>(a));
        return true;
    case Wire::kList:
        if (!readInt32(a) || a < 0)
            return false;
        // The count is trusted for the allocation before any item is read.
        v.items.resize(static_cast<std::size_t>(a));
        for (Wire& item : v.items)
            if (!readValue(item, depth + 1))
                return false;
        return true;
    case Wire::kMap:
        if (!readInt32(a) || a < 0)
            return false;
        v.entries.resize(static_cast<std::size_t>(a));
        for (auto& entry : v.entries)
            if (!readValue(entry.first, depth + 1) || !readValue(entry.second, depth + 1))
                return false;
        return true;
    default:
        return false;
    }
}

bool ServiceClient::open()
{
    // The service must answer with the exact same eight bytes this client sent.
    if (fFd < 0 || !sendBytes(helloBytes()) || !readBytes(serverHello, 8) || serverHello != helloBytes())
        return false;
    const Wire own = Wire::map({{Wire::str("version"), Wire::integer(300)},
                                {Wire::str("protocol"), Wire::integer(300)},
                                {Wire::str("client-id"), Wire::str("test-client")},
                                {Wire::str("pid"), Wire::integer(static_cast<int32_t>(::getpid()))}});
    // The service's reply is kept in handshake, and it must be a map for open to succeed.
    return send(own) && read(handshake) && handshake.kind == Wire::kMap;
}

Wire ServiceClient::request(const std::string& name, const Wire& arguments)
{
    Wire reply;
    // A request is the list [name, arguments]; a failed exchange yields the string "<no reply>",
    // which a test's comparison then shows as a mismatch.
    if (!send(Wire::list({Wire::str(name), arguments})) || !read(reply))
        return Wire::str("<no reply>");
    return reply;
}

// ---- ServiceProcess

std::string serviceProgram()
{
    // The path comes from a macro defined at build time.
    return KORVANE_SERVICE_PROGRAM;
}

ServiceProcess::ServiceProcess(const std::string& folder, std::vector<std::string> extraEnvironment,
                               std::vector<std::string> arguments, std::vector<int> closedDescriptors,
                               std::vector<std::string> launcher)
    : fFolder(folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Members are set up before this body runs, so the output folder and both paths already exist;
    // O_TRUNC empties output left by an earlier run.
    posix_spawn_file_actions_addopen(&actions, 1, fOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, fErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> environment;
    // Drops every inherited variable whose name starts with the 16-character prefix, so settings
    // in the test's own environment cannot reach the service.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KORVANE_SERVICE_", 16) != 0)
            environment.push_back(*e);
    environment.push_back("KORVANE_SERVICE_DIR=" + folder);
    // Each deadline that extraEnvironment does not name gets 3600 seconds.
    for (const char* deadline : kPatientDeadlines)
    {
        const std::string name = std::string(deadline) + "=";
        const auto named = [&](const std::string& item) { return item.rfind(name, 0) == 0; };
        if (std::none_of(extraEnvironment.begin(), extraEnvironment.end(), named))
            environment.push_back(name + "3600");
    }
    // Caller items come after the defaults.
    for (std::string& item : extraEnvironment)
        environment.push_back(std::move(item));
    for (int fd : closedDescriptors)
        posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> envp;
    // envp and argv point into these local strings, which must outlive the posix_spawn call below.
    for (std::string& item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);

    std::string program = serviceProgram();
    std::vector<char*> argv;
    // With a launcher, argv[0] is the launcher's program and the service path becomes one of its
    // arguments; posix_spawn does no PATH search, so argv[0] must be a path.
    for (std::string& part : launcher)
        argv.push_back(part.data());
    argv.push_back(program.data());
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // On failure fPid stays -1 and the process is treated as never started.
    if (::posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        fPid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ServiceProcess::~ServiceProcess()
{
    // Kills only a child that waitExit has not reaped, then waits so no zombie is left.
    if (fPid > 0 && !fExited)
    {
        ::kill(fPid, SIGKILL);
        ::waitpid(fPid, nullptr, 0);
    }
    // The log is read here, before the members holding the output folder are destroyed after this
    // body.
    const std::string log = standardError();
    if (sanitizerReportIn(log))
        std::fprintf(stderr, "The service wrote a sanitizer's report:\n%s\n", log.c_str());
}

bool sanitizerReportIn(const std::string& text)
{
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                             "ERROR: ThreadSanitizer", "runtime error: "})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

std::string ServiceProcess::socketPath() const
{
    // The socket has a fixed name inside the folder given to the service.
    return fFolder + "/com.korvane.extensions.service.sock";
}

bool ServiceProcess::waitReady() const
{
    // Checks every 5 milliseconds until the shared 60-second limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServiceWaitMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        struct stat st;
        // A socket file can exist before the service accepts connections, so a full open through a
        // probe client confirms readiness.
        if (::lstat(socketPath().c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        {
            ServiceClient probe(socketPath());
            if (probe.open())
            {
                probe.send(Wire::null());
                return true;
            }
        }
        // A child that has already exited can never become ready, so the wait stops early.
        if (::waitpid(fPid, nullptr, WNOHANG) == fPid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

int ServiceProcess::waitExit()
{
    if (fExited)
        return fExitCode;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServiceWaitMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;
        // WNOHANG lets the loop give up at the deadline instead of blocking forever.
        if (::waitpid(fPid, &status, WNOHANG) == fPid)
        {
            fExited = true;
            // Death by a signal is reported as -1, the same as a time-out.
            fExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return fExitCode;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

namespace {
std::string fileText(const std::string& path)
{
    // A file that cannot be opened yields empty text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

std::string ServiceProcess::standardOutput() const
{
    return fileText(fOutPath);
}

std::string ServiceProcess::standardError() const
{
    return fileText(fErrPath);
}
