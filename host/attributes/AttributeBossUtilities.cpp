/*
 * Copies one attribute's value into another. When both have a typed value (IAttrValue) it copies
 * that value; otherwise it hands what WriteBoss makes of the source to ReadBoss on the
 * destination, and only between distinct objects of one class.
 */
#include "AttributeBossUtilities.h"

#include "BossObject.h"
#include "IAttrValue.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"

namespace AttributeBossUtilities {

bool16 AttrCopyInto(const IPMUnknown* source, IPMUnknown* destination)
{
    if (!source || !destination)
        return kFalse;
    InterfacePtr<IAttrValue> from(source, PMIID(IID_IATTRVALUE));
    InterfacePtr<IAttrValue> to(destination, PMIID(IID_IATTRVALUE));
    if (from && to) {
        if (from->GetValueType() != to->GetValueType())
            return kFalse;
        to->SetRealValue(from->GetRealValue());
        return kTrue;
    }
    const BossObject* a = BossObject::FromInterface(source);
    const BossObject* b = BossObject::FromInterface(destination);
    // An object copied onto itself counts as success. Any other null, or a class mismatch, returns
    // false.
    if (!a || !b || a->GetClass() != b->GetClass() || a == b)
        return a && a == b ? kTrue : kFalse;
    return PersistUtils::ReadBoss(destination, PersistUtils::WriteBoss(source)) ? kTrue : kFalse;
}

} // namespace AttributeBossUtilities
