#pragma once
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "QvStylingID.h"
#include "UIDList.h"

class GraphicStyleDescriptor;
class IGraphicStyleLookup;

/// The styling engine's operations on the utilities boss. The operations that apply a package (to page
/// items, a table selection or text), re-apply it, tag items and handle the package flavor follow these
/// two in later slots; effect gathering and geometry matching, which the graphic-frame pass calls, come
/// after them.
class IQvStylingUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVSTYLINGUTILS);

    /// The codes a package passes when its library item has no package data of its own: a new list of 104
    /// codes in a fixed order.
    virtual K2Vector<int32> GetDefaultAttributeCodes() = 0;
    /// True when some element of the list equals the code; an empty list holds no code.
    virtual bool16 ContainsAttributeCode(const K2Vector<int32>& codes, const int32& code) = 0;

    /// Copies one kind of transparency effect (group 0 transparency ... 9 gradient feather) of a source,
    /// on the places the mask names (object 1, stroke 2, fill 4, text 8; higher bits ignored), to the
    /// targets: every attribute of the kind is read from the source's style (completed through its look-up)
    /// and all are written with one host command. 0 for a group above 9 or no place; else the first
    /// non-zero host result.
    virtual int32 GatherObjectStyleAttributes(const IGraphicStyleLookup* lookup, const GraphicStyleDescriptor* style,
                                              int32 group, int32 placeMask, const UIDList& targets) = 0;
    /// Gives each target the source's transform (transform) and the source's width and height about the
    /// target's centre (transform or size); a text frame is passed over for the transform when the
    /// source's transform is at most a move. The first non-zero host result, which stops the rest.
    virtual ErrorCode MatchTargetGeometry(const UIDRef& source, const UIDList& targets, bool16 transform,
                                          bool16 size) = 0;
};
