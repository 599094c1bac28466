#include "CPMUnknown.h"
#include "GildensID.h"
#include "IHierarchy.h"
#include "IQvGildensTarget.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"

/// An image receives a dropped package through the frame that holds it.
class ImageGildensTarget : public CPMUnknown<IQvGildensTarget>
{
public:
    explicit ImageGildensTarget(IPMUnknown* boss) : CPMUnknown<IQvGildensTarget>(boss) {}
    ~ImageGildensTarget() override = default;

    /// The parent frame; a null reference when the image has no hierarchy or no parent.
    UIDRef GetTargetRef() override
    {
        InterfacePtr<IHierarchy> node(this, PMIID(IID_IHIERARCHY));
        if (!node)
            return UIDRef();
        InterfacePtr<IHierarchy> parent(node->QueryParent());
        if (!parent)
            return UIDRef();
        return UIDRef(::GetDataBase(parent), ::GetUID(parent));
    }
};

CREATE_PMINTERFACE(ImageGildensTarget, kImageGildensTargetImpl);

/// A graphic frame receives a dropped package itself.
class SplineGildensTarget : public CPMUnknown<IQvGildensTarget>
{
public:
    explicit SplineGildensTarget(IPMUnknown* boss) : CPMUnknown<IQvGildensTarget>(boss) {}
    ~SplineGildensTarget() override = default;

    UIDRef GetTargetRef() override { return UIDRef(::GetDataBase(this), ::GetUID(this)); }
};

CREATE_PMINTERFACE(SplineGildensTarget, kSplineGildensTargetImpl);
