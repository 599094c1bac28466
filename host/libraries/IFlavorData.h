#pragma once
#include "LibraryIDs.h"

/// A kind of data offered in drag and drop and on the clipboard (16 bits).
typedef uint16 PMFlavor;

/// The host's flavor of page items and of plain library objects.
constexpr PMFlavor kPageItemFlavor = 0x5049;

/// The flavor a library or library item offers when it is dragged or copied (on kLibraryBoss and
/// kLibraryAssetBoss). The host's implementation keeps the flavor in the object's metadata, so that it is
/// saved with the library; plug-ins may bind their own implementation in its place.
class IFlavorData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IFLAVORDATA);

    /// Sets the object's flavor; marks the object changed when it differs.
    virtual void SetFlavor(PMFlavor flavor) = 0;
    /// The object's flavor: kPageItemFlavor unless another one was set.
    virtual PMFlavor GetFlavor() const = 0;
    /// How many flavors the object offers beside its own (0: only GetFlavor's).
    virtual int32 CountOtherFlavors() const = 0;
};
