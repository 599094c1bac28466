#pragma once
#include "IPMUnknown.h"

/// The composition of a text run as attributes see it: they add the adornments that draw with their text.
class IComposeAdornments
{
public:
    virtual ~IComposeAdornments() = default;

    /// Draw an object of the adornment class (an ITextAdornment) with the text of the attribute class.
    virtual void AddAdornment(ClassID adornment, ClassID attribute, int32 flags) = 0;
};
