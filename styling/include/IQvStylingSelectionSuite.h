#pragma once
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "LibraryIDs.h"
#include "PMMatrix.h"
#include "PMString.h"
#include "QvStylingID.h"
#include "TextRange.h"
#include "UIDList.h"

class ILibrary;

/// The engine's selection suite: asks about the current selection (table cells, text or page items) and
/// applies a style package to it.
class IQvStylingSelectionSuite : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVSTYLINGSELECTIONSUITE);

    virtual bool16 IsSelectionEmpty() = 0;
    virtual void GetSelectedItems(UIDList& items) = 0;
    virtual bool16 GetTextSelection(RangeData& range) = 0;
    virtual void SelectText(const UIDRef& story, const RangeData& range) = 0;
    virtual void CollapseTextSelection() = 0;
    virtual void ApplyGilden(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                             const UIDList& targets, const PMString& itemName) = 0;
    virtual bool16 IsPointInText(const UIDRef& item, const PMPoint& point) = 0;
    virtual bool16 IsPointInTable(const UIDRef& item, const PMPoint& point) = 0;
};
