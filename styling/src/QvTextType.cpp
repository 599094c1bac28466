/*
 * Implements the text type value that the header declares: a name and a flag that are copied,
 * compared and streamed as a pair. The default constructor and Undefined() both take their name
 * from one shared "Undefined" string, which IsUndefinedName also compares against.
 */
#include "QvTextType.h"

#include "IPMStream.h"
#include "QvStringUtils.h"

namespace {
const WideString& UndefinedName()
{
    // A function-local static is built on its first call, so every caller shares this one
    // instance.
    static const WideString name("Undefined");
    return name;
}
} // namespace

QvTextType::QvTextType() : fName(UndefinedName()), fFlag(kFalse) {}
QvTextType::QvTextType(const WideString& name, bool16 flag) : fName(name), fFlag(flag) {}
QvTextType::QvTextType(const QvTextType& other) : fName(other.fName), fFlag(other.fFlag) {}
QvTextType::~QvTextType() = default;

void QvTextType::SetTextType(const WideString& name, bool16 flag)
{
    fName = name;
    fFlag = flag;
}

const WideString& QvTextType::GetName() const
{
    return fName;
}

bool16 QvTextType::GetFlag() const
{
    return fFlag;
}

void QvTextType::ReadWrite(IPMStream* stream)
{
    fName.ReadWrite(stream);
    stream->XferBool(fFlag);
}

QvTextType& QvTextType::operator=(const QvTextType& other)
{
    fName = other.fName;
    fFlag = other.fFlag;
    return *this;
}

bool QvTextType::operator==(const QvTextType& other) const
{
    return fName == other.fName && fFlag == other.fFlag;
}

bool QvTextType::operator<(const QvTextType& other) const
{
    return fName < other.fName && static_cast<int16>(fFlag) < static_cast<int16>(other.fFlag);
}

bool QvTextType::operator>(const QvTextType& other) const
{
    return other.fName < fName && static_cast<int16>(fFlag) > static_cast<int16>(other.fFlag);
}

QvTextType QvTextType::Undefined()
{
    return QvTextType(UndefinedName(), kFalse);
}

bool QvTextType::IsUndefinedName(const WideString& name)
{
    // CompareText returns zero on a match, so any other result means the name is not "Undefined".
    return QvStringUtils::CompareText(name, kFalse, UndefinedName()) == 0;
}
