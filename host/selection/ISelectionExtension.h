#pragma once
#include "SelectionIDs.h"
#include "IPMUnknown.h"

/// The part of a selection suite that a concrete selection boss tells about changes of its selection. A
/// suite binds it under SelectionExtensionIID(suite interface ID) on the concrete selection bosses it serves.
class ISelectionExtension : public IPMUnknown
{
public:
    /// The concrete selection became part of the current selection.
    virtual void SelectionStarted() = 0;
    /// The concrete selection stops being part of the current selection.
    virtual void SelectionEnded() = 0;
    /// What the concrete selection names changed; the ID is that of the target that changed.
    virtual void SelectionChanged(PMIID changedTarget) = 0;
    /// An attribute of the selected objects changed.
    virtual void SelectionAttributeChanged(PMIID attribute) = 0;
    /// A message of the abstract part to its concrete parts.
    virtual void IntegratorMessage(int32 message) = 0;
    /// A helper that the suite wants for a new selection of the given class (one reference), or null.
    virtual IPMUnknown* QueryExtensionForNewSelection(ClassID selectionClass) = 0;
};
