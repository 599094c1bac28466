#pragma once
// A client of the service written apart from the service's own serializer: values are encoded and decoded
// here by hand, so that the tests check the bytes on the wire rather than the serializer against itself.
#include "TempFolder.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

/// A value of the stream.
struct Wire
{
    enum Kind
    {
        kNull = 0,
        kInt = 1,
        kBool = 2,
        kDouble = 3,
        kString = 4,
        kData = 5,
        kList = 6,
        kMap = 7,
        kInt64 = 8,
        kDate = 9,
    };
    Kind kind = kNull;
    int64_t number = 0; // int, int64, bool, date (milliseconds)
    double real = 0.0;
    std::string text; // string, data
    std::vector<Wire> items;
    std::vector<std::pair<Wire, Wire>> entries;

    static Wire null() { return Wire(); }
    static Wire integer(int32_t v);
    static Wire integer64(int64_t v);
    static Wire boolean(bool v);
    static Wire str(const std::string& v);
    static Wire list(std::vector<Wire> v);
    static Wire map(std::vector<std::pair<Wire, Wire>> v);

    /// The map entry whose key is the string, or null when there is none.
    const Wire* get(const std::string& key) const;
    bool operator==(const Wire& other) const;
    bool operator!=(const Wire& other) const { return !(*this == other); }
    /// A readable form for failure messages: [0, {"results": true}].
    std::string show() const;
};

/// GoogleTest prints a value in its readable form.
inline void PrintTo(const Wire& value, std::ostream* out) { *out << value.show(); }

/// The bytes of a value.
std::string encode(const Wire& value);
/// The eight hello bytes with the protocol number.
std::string helloBytes(int32_t protocol = 300, const char* tag = "VCNC");

/// One connection to the service's socket. Reads wait at most 60 seconds and then fail the test.
class ServiceClient
{
public:
    /// Connects; fd() is -1 when that failed.
    explicit ServiceClient(const std::string& socketPath);
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    int fd() const { return fFd; }
    bool sendBytes(const std::string& bytes);
    bool send(const Wire& value) { return sendBytes(encode(value)); }
    /// Exactly n bytes; false when the connection ended (or timed out) first.
    bool readBytes(std::string& out, std::size_t n);
    /// One value; false when the connection ended (or timed out) first.
    bool read(Wire& value);
    /// True when the service closed the connection with nothing more to read.
    bool closedByPeer();

    /// Exchanges hellos and handshakes; answers false when anything was off. The service's handshake is
    /// kept in `handshake`.
    bool open();
    /// Sends [name, arguments] and reads the reply.
    Wire request(const std::string& name, const Wire& arguments);

    std::string serverHello;
    Wire handshake;

private:
    bool readValue(Wire& value, int depth);
    bool readInt32(int32_t& v);
    int fFd = -1;
};

/// The service program started as a child process with its socket folder in `folder`.
class ServiceProcess
{
public:
    /// Starts the program with the arguments; `extraEnvironment` holds "NAME=value" items. The hello, idle
    /// and request deadlines that it does not set are an hour. The descriptors named in
    /// `closedDescriptors` (of 0, 1 and 2) are closed in the program. With a `launcher` (a program and its
    /// first arguments), that program is started with the service's path and arguments after its own.
    ServiceProcess(const std::string& folder, std::vector<std::string> extraEnvironment = {},
                   std::vector<std::string> arguments = {}, std::vector<int> closedDescriptors = {},
                   std::vector<std::string> launcher = {});
    /// Kills the process when it still runs; a sanitizer's report in its standard error is copied to this
    /// process's standard error before the file goes.
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    pid_t pid() const { return fPid; }
    std::string socketPath() const;
    /// Waits (at most 60 seconds) until the socket accepts connections.
    bool waitReady() const;
    /// Waits (at most 60 seconds) for the exit; the exit code, or -1 on a signal or time-out.
    int waitExit();
    /// Whether waitExit has seen the process end.
    bool exited() const { return fExited; }
    std::string standardOutput() const;
    std::string standardError() const;

private:
    std::string fFolder;
    testkit::TempFolder fOutput{"korvane-svc-out"};
    std::string fOutPath = fOutput.File("stdout");
    std::string fErrPath = fOutput.File("stderr");
    pid_t fPid = -1;
    bool fExited = false;
    int fExitCode = -1;
};

/// The program's path.
std::string serviceProgram();

/// Whether a standard error text holds a sanitizer's report.
bool sanitizerReportIn(const std::string& text);
