#pragma once
#include "GraphicIDs.h"
#include "IPMUnknown.h"
#include "PMString.h"

#include <vector>

/// A swatch of a document or library: a named colour (kColorSwatchBoss) or gradient (kGradientBoss).
class ISwatch : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISWATCH);

    /// The class of the swatch's boss.
    virtual ClassID GetClass() const = 0;
    virtual PMString GetName() const = 0;
    /// The colour's components (four, 0 to 100, a colour swatch); empty for a gradient.
    virtual std::vector<PMReal> GetComponents() const = 0;

    /// Host use (commands).
    virtual void Set(const PMString& name, const std::vector<PMReal>& components) = 0;
};
