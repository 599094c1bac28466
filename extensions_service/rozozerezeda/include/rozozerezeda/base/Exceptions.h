#pragma once
/// The exception family of rozozerezeda, the raising functions and fatal errors.
#include <cstdint>
#include <exception>

#include "rozozerezeda/Format.h"
#include "rozozerezeda/base/Object.h"

namespace rozozerezeda {

namespace util { class IVCStackTrace; }

namespace base {

/// Interface of every library exception. Exceptions are not reference-counted: they are thrown and
/// caught by value (catch them by reference).
class IVCException : public VCMemory
{
public:
    /// The message string (may be null; borrowed).
    virtual data::IVCString* Message() const = 0;
    /// The captured back trace (may be null; borrowed).
    virtual util::IVCStackTrace* StackTrace() const = 0;
    /// Writes "%&: %@\nTrace: %@" (class name, message, trace) to the standard log at the level,
    /// or "%&: %@" when there is no trace.
    virtual void Log(int32_t level) const = 0;
};

/// The base exception: a message (a Copy of the string given) and a back trace captured when it is built.
/// A copy shares the back trace and takes a Copy of the message.
class VCException : public IVCException
{
public:
    /// Takes a Copy of the message (may be null) and captures a fresh back trace.
    explicit VCException(data::IVCString* message);
    /// Takes a Copy of the message and retains the trace (may be null).
    VCException(data::IVCString* message, util::IVCStackTrace* trace);
    VCException(const VCException& other);
    VCException& operator=(const VCException& other);
    ~VCException() override;

    data::IVCString* Message() const override { return message_; }
    util::IVCStackTrace* StackTrace() const override { return trace_; }
    void Log(int32_t level) const override;

private:
    data::IVCString* message_;
    util::IVCStackTrace* trace_;
};

#define ROZ_DECLARE_EXCEPTION(Name, Base, BaseName)                                                                   \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
    public:                                                                                                            \
        using Base::BaseName;                                                                                          \
    };

ROZ_DECLARE_EXCEPTION(VCOutOfMemory, VCException, VCException)
ROZ_DECLARE_EXCEPTION(VCNullPtr, VCException, VCException)
ROZ_DECLARE_EXCEPTION(VCBadCast, VCException, VCException)
ROZ_DECLARE_EXCEPTION(VCIllegalArgument, VCException, VCException)
ROZ_DECLARE_EXCEPTION(VCIllegalState, VCException, VCException)
ROZ_DECLARE_EXCEPTION(VCOutOfRange, VCException, VCException)
ROZ_DECLARE_EXCEPTION(VCUnsupportedOperation, VCException, VCException)
ROZ_DECLARE_EXCEPTION(VCAbort, VCException, VCException)
/// Input that would cost far more work than its size warrants (map keys built to share one hash).
ROZ_DECLARE_EXCEPTION(VCHostileInput, VCException, VCException)

} // namespace base

namespace io {
ROZ_DECLARE_EXCEPTION(VCEndOfFile, base::VCException, VCException)
ROZ_DECLARE_EXCEPTION(VCTimeOut, base::VCException, VCException)
} // namespace io

namespace system {
/// An operating-system failure: the subsystem ("Posix") and the error code.
class VCSysError : public base::VCException
{
public:
    VCSysError(data::IVCString* message, const char* subsystem, int32_t code);
    VCSysError(data::IVCString* message, util::IVCStackTrace* trace, const char* subsystem, int32_t code);
    const char* Subsystem() const noexcept { return subsystem_; }
    int32_t Code() const noexcept { return code_; }

private:
    const char* subsystem_;
    int32_t code_;
};
ROZ_DECLARE_EXCEPTION(VCAccessDenied, VCSysError, VCSysError)
} // namespace system

namespace io {
ROZ_DECLARE_EXCEPTION(VCFileExists, system::VCSysError, VCSysError)
ROZ_DECLARE_EXCEPTION(VCFileNotFound, system::VCSysError, VCSysError)
ROZ_DECLARE_EXCEPTION(VCDiskFull, system::VCSysError, VCSysError)
} // namespace io

#undef ROZ_DECLARE_EXCEPTION

namespace base {

/// The class a Raise function throws.
enum class ExceptionKind
{
    kError,
    kIllegalArgument,
    kIllegalState,
    kOutOfRange,
    kUnsupported,
    kAbort,
    kEndOfFile,
    kTimeOut,
    kNullPtr,
    kOutOfMemory,
    kBadCast,
    kHostileInput,
};

/// Formats the message, builds the exception of the kind with a fresh back trace and throws it.
[[noreturn]] void RaiseFormatted(ExceptionKind kind, const char* format, const FormatArgs& args);

template <class... A> [[noreturn]] inline void RaiseError(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kError, format, FormatArgPack<A...>(a...).Args());
}
template <class... A> [[noreturn]] inline void RaiseIllegalArgument(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kIllegalArgument, format, FormatArgPack<A...>(a...).Args());
}
template <class... A> [[noreturn]] inline void RaiseIllegalState(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kIllegalState, format, FormatArgPack<A...>(a...).Args());
}
template <class... A> [[noreturn]] inline void RaiseOutOfRange(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kOutOfRange, format, FormatArgPack<A...>(a...).Args());
}
template <class... A> [[noreturn]] inline void RaiseUnsupported(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kUnsupported, format, FormatArgPack<A...>(a...).Args());
}
template <class... A> [[noreturn]] inline void RaiseAbort(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kAbort, format, FormatArgPack<A...>(a...).Args());
}
template <class... A> [[noreturn]] inline void RaiseHostileInput(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kHostileInput, format, FormatArgPack<A...>(a...).Args());
}
template <class... A> [[noreturn]] inline void RaiseEndOfFile(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kEndOfFile, format, FormatArgPack<A...>(a...).Args());
}
template <class... A> [[noreturn]] inline void RaiseTimeOut(const char* format, const A&... a)
{
    RaiseFormatted(ExceptionKind::kTimeOut, format, FormatArgPack<A...>(a...).Args());
}
/// base::VCNullPtr with the empty message "".
[[noreturn]] void RaiseNullPtr();
/// base::VCOutOfMemory "Out of memory".
[[noreturn]] void RaiseOutOfMemory();
/// base::VCBadCast "Cannot cast <%&> to <%@>" with the object and the wanted interface's name.
[[noreturn]] void RaiseBadCast(const IVCType* object, const std::type_info& wanted);

/// Raises base::VCNullPtr when the required argument is null; answers it otherwise.
template <class T> inline T* CheckNotNull(T* p)
{
    if (!p)
        RaiseNullPtr();
    return p;
}

/// "Index out of bounds %d  [%d:%d]" (base::VCOutOfRange) unless 0 <= index < count.
void CheckIndex(int32_t index, int32_t count);
/// "length < 0" (base::VCIllegalArgument) for a negative length; the out-of-bounds error unless the range
/// (start, length) lies inside count (reported with start + length when start is inside, else start).
void CheckRange(int32_t start, int32_t length, int32_t count);

/// dynamic_cast to the wanted interface; null raises base::VCNullPtr, a missing interface RaiseBadCast.
template <class I, class T> inline I* CheckedCast(T* object)
{
    if (!object)
        RaiseNullPtr();
    I* result = dynamic_cast<I*>(object);
    if (!result)
        RaiseBadCast(object, typeid(I));
    return result;
}

/// Logs "Fatal error in %s\n - %s" at FATAL and ends the process through the terminate handler.
[[noreturn]] void FatalError(const char* where, const char* text) noexcept;
/// Logs the caught exception (call from inside a handler, or pass an exception pointer) at FATAL and
/// ends the process abnormally.
[[noreturn]] void FatalException(const char* where, std::exception_ptr caught = std::current_exception()) noexcept;

} // namespace base

namespace system {
/// Raises the exception that the errno maps to (2, 20, 36 io::VCFileNotFound; 1, 13
/// system::VCAccessDenied; 17 io::VCFileExists; 28, 122 io::VCDiskFull; 110 io::VCTimeOut; any other
/// system::VCSysError with subsystem "Posix") with the formatted text followed by " <%d: %s>" (the code and
/// the C run-time's text for it, or "N/A").
[[noreturn]] void RaisePosixErrorArgs(int error, const char* format, const FormatArgs& args);
template <class... A> [[noreturn]] inline void RaisePosixError(int error, const char* format, const A&... a)
{
    RaisePosixErrorArgs(error, format, FormatArgPack<A...>(a...).Args());
}
/// A failed system call: "%s() failed <%d: %s>" with the function name, the code and its text.
[[noreturn]] void RaiseSysError(const char* function, int error);
} // namespace system

} // namespace rozozerezeda
