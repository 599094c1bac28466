#pragma once
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "LibraryIDs.h"
#include "PMString.h"
#include "QvStylingID.h"
#include "TableTypes.h"
#include "TextRange.h"
#include "UIDList.h"

class ILibrary;
class GraphicStyleDescriptor;
class IGraphicStyleLookup;

/// The styling engine's operations on the utilities boss: the entry of every application of a style
/// package. The library is borrowed for the call.
class IQvStylingUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVSTYLINGUTILS);

    /// The codes a package passes when its library item has no package data of its own: a new list of 104
    /// codes in a fixed order.
    virtual K2Vector<int32> GetDefaultAttributeCodes() = 0;
    /// True when some element of the list equals the code; an empty list holds no code.
    virtual bool16 ContainsAttributeCode(const K2Vector<int32>& codes, const int32& code) = 0;
    /// The tag argument of the apply operations: whether the styled items are tagged with the package.
    static constexpr bool16 kTagItems = kTrue;
    static constexpr bool16 kNoTag = kFalse;

    /// Applies the library items to page items in one command sequence: the items are placed as a
    /// temporary source, the targets are paired with the source items by text type and styled by element
    /// pass commands, tagged when asked, and the source is deleted. Failures show in the global error code
    /// (the sequence is undone).
    virtual void ApplyToLayoutSelection(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes,
                                        ILibrary* library, const UIDList& targets, const PMString& itemName,
                                        bool16 tag) = 0;
    /// Applies the first placed library item to the one table of a table selection.
    virtual void ApplyToTableSelection(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes,
                                       ILibrary* library, const UIDList& targets, const GridArea& area,
                                       const PMString& itemName, bool16 tag) = 0;
    /// Re-applies a package to every page item of the front document tagged with it.
    virtual void ReapplyGilden(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                               const PMString& itemName) = 0;
    /// Applies a package in one call, to page items (empty range) or to the text range of the first
    /// target's story; true on success.
    virtual bool16 ApplyAssetToSelection(K2Vector<LibraryAssetID> items, const K2Vector<int32>& codes,
                                         ILibrary* library, const UIDList& targets, const RangeData& range) = 0;
    /// Whether a library or library item offers the package flavor.
    virtual bool16 IsGildenFlavor(IPMUnknown* object) = 0;
    /// Marks a library or library item a package, or a plain object.
    virtual void SetGildenFlavor(IPMUnknown* object, bool16 package) = 0;
    /// Tags the items that can be tagged with the library's name and the item name; the first error.
    virtual ErrorCode TagItemsWithGilden(const UIDList& items, ILibrary* library, const PMString& itemName) = 0;
    /// The effect groups of GatherObjectStyleAttributes.
    enum EffectGroup : int32 {
        kTransparencyEffect = 0,
        kDropShadowEffect = 1,
        kFeatherEffect = 2,
        kInnerShadowEffect = 3,
        kOuterGlowEffect = 4,
        kInnerGlowEffect = 5,
        kBevelAndEmbossEffect = 6,
        kSatinEffect = 7,
        kDirectionalFeatherEffect = 8,
        kGradientFeatherEffect = 9,
    };
    /// Copies one kind of transparency effect (an EffectGroup; a number above 9 is none) of a source,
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
    /// Lays the paragraph and character styling of the package's text over a range of the first target's
    /// story; 0 on success.
    virtual ErrorCode ApplyGildenToText(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes,
                                        ILibrary* library, const UIDList& targets, const RangeData& range) = 0;
};
