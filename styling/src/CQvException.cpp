/*
 * An exception that carries a wide-string message. Prepend can stack context in front of the
 * message: for example, prefix "Load" on "Missing interface X" gives "Load : Missing interface X".
 * MissingInterfaceMessage builds the text for a missing interface, and ThrowMissingInterface
 * throws it as a CQvNilPtrException.
 */
#include "CQvException.h"

CQvException::CQvException(const WideString& message) : fMessage(message) {}

CQvException::CQvException(const CQvException& other) : fMessage(other.fMessage) {}

CQvException::~CQvException() = default;

void CQvException::Prepend(const WideString& prefix)
{
    WideString message(prefix);
    message += WideString(" : ");
    message += fMessage;
    fMessage = message;
}

const WideString& CQvException::GetMessage() const
{
    return fMessage;
}

WideString MissingInterfaceMessage(const char* displayName)
{
    WideString message("Missing interface ");
    // A null display name leaves just "Missing interface " followed by nothing.
    message += WideString(displayName ? displayName : "");
    return message;
}

void ThrowMissingInterface(const char* displayName)
{
    throw CQvNilPtrException(MissingInterfaceMessage(displayName));
}
