/*
 * Implements the messaging library. SuiteMessage keeps its own copies of the type and payload, and
 * a null string becomes empty. GetInstance creates one process-wide dispatcher on first success
 * from OSSUAN_MAILBOX and hands back that same object on later calls until ReleaseInstance deletes
 * it. Each send turns a message into the line "type, tab, payload" with its line breaks flattened.
 * It appends that line to the mailbox file under an exclusive flock, so writers in several
 * processes do not mix up their lines. The file is opened anew for each message, so it may be
 * created or replaced between sends.
 */
#include "OssuanMessage5.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvane {
namespace ossuan {
namespace api5 {
namespace {

// Appends each message as one line to the mailbox file, under an exclusive lock on that file.
class MailboxDispatcher : public IOssuanMessageDispatcher
{
public:
    explicit MailboxDispatcher(std::string path) : fPath(std::move(path)) {}

    OssuanMessageErrorCode SendSuiteMessage(const SuiteMessage* message) override
    {
        if (!message)
            return kOssuanInvalidArgument;
        // Newlines and carriage returns in the type or payload become spaces, so each message
        // stays on one line; for example "a\nb" is written as "a b".
        std::string line = std::string(message->GetType()) + "\t" + message->GetPayload();
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        line += '\n';
        // O_APPEND with the lock places the whole line at the current end even when another
        // process appended in the meantime.
        int fd = ::open(fPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return kOssuanDeliveryFailed;
        ::flock(fd, LOCK_EX);
        size_t done = 0;
        bool ok = true;
        // Loops until the whole line is written. A write interrupted by a signal is retried, and a
        // zero or negative result ends the send with a delivery failure.
        while (ok && done < line.size()) {
            ssize_t n = ::write(fd, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<size_t>(n);
        }
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return ok ? kOssuanNoError : kOssuanDeliveryFailed;
    }

private:
    std::string fPath;
};

IOssuanMessageDispatcher* gDispatcher = nullptr;

} // namespace

const char* const SuiteMessage::TYPE_PREFIX = "korvane.ossuan.suite.";

SuiteMessage::SuiteMessage(const char* type) : fType(type ? type : "") {}
SuiteMessage::~SuiteMessage() = default;

void SuiteMessage::SetPayload(const char* payload)
{
    fPayload = payload ? payload : "";
}

const char* SuiteMessage::GetType() const
{
    return fType.c_str();
}

const char* SuiteMessage::GetPayload() const
{
    return fPayload.c_str();
}

IOssuanMessageDispatcher::~IOssuanMessageDispatcher() = default;

OssuanMessageErrorCode IOssuanMessageDispatcher::GetInstance(IOssuanMessageDispatcher** dispatcher)
{
    if (!dispatcher)
        return kOssuanInvalidArgument;
    // The environment is read only while no dispatcher exists, so a mailbox set later takes effect
    // only after ReleaseInstance.
    if (!gDispatcher) {
        const char* mailbox = std::getenv("OSSUAN_MAILBOX");
        if (!mailbox || !*mailbox) {
            *dispatcher = nullptr;
            return kOssuanNotConfigured;
        }
        gDispatcher = new MailboxDispatcher(mailbox);
    }
    *dispatcher = gDispatcher;
    return kOssuanNoError;
}

// Callers still holding the pointer from GetInstance must not use it after this call; the next
// GetInstance reads the environment again.
void IOssuanMessageDispatcher::ReleaseInstance()
{
    delete gDispatcher;
    gDispatcher = nullptr;
}

} // namespace api5
} // namespace ossuan
} // namespace korvane
