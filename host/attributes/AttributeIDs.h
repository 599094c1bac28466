#pragma once
#include "IDs.h"

/// IDs of the host's attribute catalogue. Host-only numbers lie in 0x160-0x16F. The attribute classes
/// themselves are listed in AttributeCatalogue.cpp and named in AttributeClassIDs.h.
enum : uint32 {
    // Interfaces
    /// The value of a catalogue attribute (IAttrValue).
    IID_IATTRVALUE = 0x1B06,

    // Implementations: one per value type, and the attributes' report
    kBoolAttrValueImpl = 0x160,
    kInt16AttrValueImpl = 0x161,
    kInt32AttrValueImpl = 0x162,
    kRealAttrValueImpl = 0x163,
    kCatalogueAttrReportImpl = 0x164,
    /// The real value of table and cell attributes (ITableAttrReal).
    kTableAttrRealImpl = 0x16F,
};
