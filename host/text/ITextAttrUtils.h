#pragma once
#include "AttributeBossList.h"
#include "ICommand.h"
#include "K2Vector.h"
#include "TextIDs.h"

class ITextModel;

/// Commands that apply and remove text attributes (on the utilities boss). Each returns a new command
/// (one reference), or null without a text model.
class ITextAttrUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTATTRUTILS);

    /// Applies the attributes (copies of them) over a range of a strand.
    virtual ICommand* BuildApplyTextAttrCmd(ITextModel* model, int32 start, int32 length,
                                            const AttributeBossList& attrs, ClassID strand) const = 0;
    /// Removes the attributes of the given classes from a range of a strand.
    virtual ICommand* BuildRemoveTextAttrCmd(ITextModel* model, int32 start, int32 length,
                                             const K2Vector<ClassID>& attrClasses, ClassID strand) const = 0;
};
