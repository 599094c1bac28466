#pragma once
#include "WideString.h"

/// A failure of a styling operation, told as text. Thrown by value and caught by type; every operation that
/// can throw it ends in a handler for it, which may report the message.
class CQvException
{
public:
    explicit CQvException(const WideString& message);
    /// The message as a narrow string in the system script.
    explicit CQvException(const char* message) : CQvException(WideString(message)) {}
    CQvException(const CQvException& other);
    virtual ~CQvException();

    /// The message becomes prefix + " : " + message.
    virtual void Prepend(const WideString& prefix);
    /// The current message.
    virtual const WideString& GetMessage() const;

private:
    CQvException& operator=(const CQvException&) = delete;

    WideString fMessage;
};

/// A missing interface: the message is always "Missing interface " followed by a display name of the
/// interface (see ThrowMissingInterface).
class CQvNilPtrException : public CQvException
{
public:
    /// Takes the whole message unchanged.
    explicit CQvNilPtrException(const WideString& message) : CQvException(message) {}
    CQvNilPtrException(const CQvNilPtrException& other) = default;
};

/// The display name of an interface that a call site names no better.
constexpr const char* kUnknownInterfaceName = "Unknown";

/// The message of a missing interface: "Missing interface " + the display name (a narrow string in the
/// system script).
WideString MissingInterfaceMessage(const char* displayName);
/// Throws CQvNilPtrException with MissingInterfaceMessage(displayName).
[[noreturn]] void ThrowMissingInterface(const char* displayName = kUnknownInterfaceName);
