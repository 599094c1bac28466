#pragma once
#include "IPMUnknown.h"
#include "QvTextType.h"

/// Another plug-in's text type of page items and their elements (interface 0x49509). The engine only
/// reads it, through GetTextType.
class ITextTypeData : public IPMUnknown
{
public:
    enum : uint32 { kDefaultIID = 0x49509 };

    virtual void SetTextType(const QvTextType& type) = 0;
    /// The item's text type, by value.
    virtual QvTextType GetTextType() const = 0;
};
