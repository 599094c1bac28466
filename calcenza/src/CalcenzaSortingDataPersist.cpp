#include "CalcenzaSortingDataFields.h"

#include "IPMStream.h"
#include "ImplementationFactory.h"

/// The session's sorting options, kept in the session data (all but the language index).
class CalcenzaSortingDataPersist : public CalcenzaSortingDataFields
{
public:
    explicit CalcenzaSortingDataPersist(IPMUnknown* boss) : CalcenzaSortingDataFields(boss) {}

    /// Marks the session data changed on every call, also when nothing differs.
    void CopyFrom(const ICalcenzaSortingData* other) override
    {
        if (!other)
            return;
        SetLanguageIndex(other->GetLanguageIndex());
        PreDirty();
        SetKey1Column(other->GetKey1Column());
        SetKey2Column(other->GetKey2Column());
        SetKey3Column(other->GetKey3Column());
        SetKey1Order(other->GetKey1Order());
        SetKey2Order(other->GetKey2Order());
        SetKey3Order(other->GetKey3Order());
        SetKey1Type(other->GetKey1Type());
        SetKey2Type(other->GetKey2Type());
        SetKey3Type(other->GetKey3Type());
        SetScope(other->GetScope());
        SetCaseSensitive(other->GetCaseSensitive());
    }

    /// The key columns, orders and types, the scope and the case flag, in that order.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        for (int32& column : fKeyColumn)
            stream->XferInt32(column);
        for (int32& order : fKeyOrder)
            stream->XferInt32(order);
        for (int32& type : fKeyType)
            stream->XferInt32(type);
        stream->XferInt32(fScope);
        stream->XferBool(fCaseSensitive);
    }
};

CREATE_PERSIST_PMINTERFACE(CalcenzaSortingDataPersist, kCalcenzaSortingDataPersistImpl);
