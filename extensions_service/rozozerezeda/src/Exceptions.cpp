/*
 * Builds the library's exception objects and the helpers that raise them. A VCException owns a
 * private copy of its message and a retained stack trace, and releases both in its destructor;
 * copying an exception copies the message and shares the trace. The Raise functions format a
 * message, pick the exception class from an ExceptionKind or an errno value, and throw it, while
 * CheckIndex and CheckRange raise out-of-range errors for bad indices. FatalError and
 * FatalException log what they can and then end the process.
 */
#include "rozozerezeda/base/Exceptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "rozozerezeda/data/MutableString.h"
#include "rozozerezeda/util/Encoding.h"
#include "rozozerezeda/util/Log.h"
#include "rozozerezeda/util/StackTrace.h"

namespace rozozerezeda {
namespace base {

namespace {
// A failure while capturing the trace is swallowed, so building an exception never throws for lack
// of a trace; the exception then carries nullptr.
util::IVCStackTrace* CaptureTrace() noexcept
{
    try {
        return util::BackTrace::Capture(3);
    } catch (...) {
        return nullptr; // no memory for the trace: the exception goes without one
    }
}
data::IVCString* CopyMessage(data::IVCString* message)
{
    return message ? message->Copy() : nullptr;
}
} // namespace

// Stores a copy of the message rather than the caller's string, so the caller keeps ownership of
// what it passed; a null message stays null.
VCException::VCException(data::IVCString* message) : message_(CopyMessage(message)), trace_(CaptureTrace()) {}

// Uses the caller's trace instead of capturing a new one, and retains it so the exception shares
// ownership of it.
VCException::VCException(data::IVCString* message, util::IVCStackTrace* trace)
    : message_(CopyMessage(message)), trace_(Retain(trace))
{
}

VCException::VCException(const VCException& other)
    : IVCException(), message_(CopyMessage(other.message_)), trace_(Retain(other.trace_))
{
}

// The new message is copied before the old one is released, so a Copy that throws leaves this
// object unchanged. The other trace is retained before ours is released, so assigning an exception
// that shares our trace never frees it early.
VCException& VCException::operator=(const VCException& other)
{
    if (this != &other) {
        data::IVCString* message = CopyMessage(other.message_);
        Release(message_);
        message_ = message;
        Retain(other.trace_);
        Release(trace_);
        trace_ = other.trace_;
    }
    return *this;
}

VCException::~VCException()
{
    Release(message_);
    Release(trace_);
}

// The trace line is included only when a trace was captured or passed in.
void VCException::Log(int32_t level) const
{
    if (trace_)
        util::LogAt(level, "%&: %@\nTrace: %@", this, message_, trace_);
    else
        util::LogAt(level, "%&: %@", this, message_);
}

namespace {
// Holds the formatted message in a Ref so it is released if E's constructor throws, builds E from
// it, and drops the Ref before throwing.
template <class E> [[noreturn]] void ThrowWith(data::IVCString* message)
{
    Ref<data::IVCString> owned(message);
    E exception(owned.Get());
    owned.Reset();
    throw exception;
}
} // namespace

void RaiseFormatted(ExceptionKind kind, const char* format, const FormatArgs& args)
{
    data::IVCString* message = FormatArgsToString(format, args);
    // Each case ends in a call that never returns, so no case falls through to the next.
    switch (kind) {
    case ExceptionKind::kError: ThrowWith<VCException>(message);
    case ExceptionKind::kIllegalArgument: ThrowWith<VCIllegalArgument>(message);
    case ExceptionKind::kIllegalState: ThrowWith<VCIllegalState>(message);
    case ExceptionKind::kOutOfRange: ThrowWith<VCOutOfRange>(message);
    case ExceptionKind::kUnsupported: ThrowWith<VCUnsupportedOperation>(message);
    case ExceptionKind::kAbort: ThrowWith<VCAbort>(message);
    case ExceptionKind::kEndOfFile: ThrowWith<io::VCEndOfFile>(message);
    case ExceptionKind::kTimeOut: ThrowWith<io::VCTimeOut>(message);
    case ExceptionKind::kNullPtr: ThrowWith<VCNullPtr>(message);
    case ExceptionKind::kOutOfMemory: ThrowWith<VCOutOfMemory>(message);
    case ExceptionKind::kBadCast: ThrowWith<VCBadCast>(message);
    case ExceptionKind::kHostileInput: ThrowWith<VCHostileInput>(message);
    }
    // Reached only for a kind value outside the listed enumerators, which is raised as a plain
    // VCException.
    ThrowWith<VCException>(message);
}

void RaiseNullPtr() { throw VCNullPtr(data::MakeLiteral("")); }

void RaiseOutOfMemory() { throw VCOutOfMemory(data::MakeLiteral("Out of memory")); }

// Turns the wanted type's class name into a UTF-8 string and reports it next to the object's own
// class, which the %& directive prints.
void RaiseBadCast(const IVCType* object, const std::type_info& wanted)
{
    const char* name = ClassNameOf(wanted);
    Ref<data::IVCString> wantedName(data::MakeString(name, static_cast<int32_t>(std::strlen(name)),
                                                     util::UTF8::Instance()));
    RaiseFormatted(ExceptionKind::kBadCast, "Cannot cast <%&> to <%@>",
                   FormatArgPack<const IVCType*, data::IVCString*>(object, wantedName.Get()).Args());
}

// Accepts 0 through count - 1; for example, index 5 with count 5 raises.
void CheckIndex(int32_t index, int32_t count)
{
    if (index < 0 || index >= count)
        RaiseOutOfRange("Index out of bounds %d  [%d:%d]", index, 0, count);
}

// start may equal count, which names an empty range at the end. The length test is written as
// count - start so start + length is never computed in 32 bits, and the reported end is widened to
// 64 bits for the same reason. Example: start 3, length 4, count 5 fails because 4 > 2, and
// reports 7.
void CheckRange(int32_t start, int32_t length, int32_t count)
{
    if (length < 0)
        RaiseIllegalArgument("length < 0");
    if (start < 0 || start > count)
        RaiseOutOfRange("Index out of bounds %d  [%d:%d]", start, 0, count);
    if (length > count - start)
        RaiseOutOfRange("Index out of bounds %d  [%d:%d]", static_cast<int64_t>(start) + length, 0, count);
}

// Logging is wrapped so that nothing escapes this noexcept function before terminate is called.
void FatalError(const char* where, const char* text) noexcept
{
    try {
        util::LogFatal("Fatal error in %s\n - %s", where, text);
    } catch (...) {
    }
    std::terminate();
}

// Rethrows the captured exception to sort it into library, standard or unknown exceptions for the
// fatal log line; a null pointer logs only the location. Any error from logging itself is
// swallowed, and the process then aborts.
void FatalException(const char* where, std::exception_ptr caught) noexcept
{
    try {
        try {
            if (caught)
                std::rethrow_exception(caught);
            util::LogFatal("Fatal error in %s", where);
        } catch (const IVCException& e) {
            if (e.StackTrace())
                util::LogFatal("Fatal error in %s\n%&: %@\nTrace: %@", where, &e, e.Message(), e.StackTrace());
            else
                util::LogFatal("Fatal error in %s\n%&: %@", where, &e, e.Message());
        } catch (const std::exception& e) {
            util::LogFatal("Fatal error in %s\n%s - %s", where, ClassNameOf(typeid(e)), e.what());
        } catch (...) {
            util::LogFatal("Fatal error in %s", where);
        }
    } catch (...) {
    }
    std::abort();
}

} // namespace base

namespace system {

VCSysError::VCSysError(data::IVCString* message, const char* subsystem, int32_t code)
    : base::VCException(message), subsystem_(subsystem), code_(code)
{
}

VCSysError::VCSysError(data::IVCString* message, util::IVCStackTrace* trace, const char* subsystem, int32_t code)
    : base::VCException(message, trace), subsystem_(subsystem), code_(code)
{
}

namespace {
// Works like ThrowWith, but also records the subsystem name and the errno value in the exception.
template <class E> [[noreturn]] void ThrowSys(data::IVCString* message, int error)
{
    Ref<data::IVCString> owned(message);
    E exception(owned.Get(), "Posix", error);
    owned.Reset();
    throw exception;
}

// Non-positive codes, and codes the C library has no description for, give N/A.
const char* ErrorText(int error)
{
    const char* text = (error > 0) ? ::strerrordesc_np(error) : nullptr;
    return text ? text : "N/A";
}

// Maps common errno values to the specific file and access exceptions. ETIMEDOUT becomes a
// VCTimeOut, which keeps no code, and every other value becomes a generic VCSysError.
[[noreturn]] void RaiseByErrno(int error, data::IVCString* message)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: ThrowSys<io::VCFileNotFound>(message, error);
    case EPERM:
    case EACCES: ThrowSys<system::VCAccessDenied>(message, error);
    case EEXIST: ThrowSys<io::VCFileExists>(message, error);
    case ENOSPC:
    case EDQUOT: ThrowSys<io::VCDiskFull>(message, error);
    case ETIMEDOUT: {
        Ref<data::IVCString> owned(message);
        io::VCTimeOut exception(owned.Get());
        owned.Reset();
        throw exception;
    }
    default: ThrowSys<VCSysError>(message, error);
    }
}
} // namespace

// The message is the caller's formatted text followed by " <code: description>", and the exception
// class is then chosen from the errno value.
void RaisePosixErrorArgs(int error, const char* format, const FormatArgs& args)
{
    Ref<data::MutableString> text(new data::MutableString(0));
    text->AppendFormatArgs(format, args);
    text->AppendFormat(" <%d: %s>", error, ErrorText(error));
    RaiseByErrno(error, text->TakeString());
}

// Builds "function() failed <code: description>" and raises it through the same errno mapping.
void RaiseSysError(const char* function, int error)
{
    RaiseByErrno(error, Format("%s() failed <%d: %s>", function, error, ErrorText(error)));
}

} // namespace system
} // namespace rozozerezeda
