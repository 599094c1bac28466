#pragma once
#include "CPMUnknown.h"
#include "ISelectionExtension.h"
#include "InterfacePtr.h"

/// The selection extension of a concrete suite part: asks its own boss for the part's suite interface and
/// forwards every call to the part's same-named operation. Part derives (singly) from CPMUnknown of its suite
/// interface, whose default ID names the suite.
template <class Part>
class SelectionExt : public CPMUnknown<ISelectionExtension>
{
public:
    explicit SelectionExt(IPMUnknown* boss) : CPMUnknown<ISelectionExtension>(boss) {}

    void SelectionStarted() override
    {
        if (Suite part{this})
            part->SelectionStarted();
    }
    void SelectionEnded() override
    {
        if (Suite part{this})
            part->SelectionEnded();
    }
    void SelectionChanged(PMIID changedTarget) override
    {
        if (Suite part{this})
            part->SelectionChanged(changedTarget);
    }
    void SelectionAttributeChanged(PMIID attribute) override
    {
        if (Suite part{this})
            part->SelectionAttributeChanged(attribute);
    }
    void IntegratorMessage(int32 message) override
    {
        if (Suite part{this})
            part->IntegratorMessage(message);
    }
    IPMUnknown* QueryExtensionForNewSelection(ClassID selectionClass) override
    {
        Suite part{this};
        return part ? part->QueryExtensionForNewSelection(selectionClass) : nullptr;
    }

private:
    /// The part on this boss, held for one call.
    class Suite
    {
    public:
        explicit Suite(const IPMUnknown* self) : fFace(self, PMIID(Part::kDefaultIID)) {}
        explicit operator bool() const { return static_cast<bool>(fFace); }
        Part* operator->() const { return static_cast<Part*>(fFace.get()); }

    private:
        InterfacePtr<IPMUnknown> fFace;
    };
};
