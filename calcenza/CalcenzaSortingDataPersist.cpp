/*
 * Holds the session's sorting options: three sort keys, each with a column, a type and an order,
 * plus a scope, a case flag and a language index. The setters write fields through Store, and
 * CopyFrom takes every option from another instance after a single PreDirty call. ReadWrite
 * streams the same fields in one fixed order for both reading and writing, leaving out the
 * language index. That index therefore comes only from the constructor or from a setter.
 */
#include "ICalcenzaSortingData.h"

#include "CPMUnknown.h"
#include "IPMStream.h"
#include "IQvLanguageUtils.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// The session's sorting options, kept in the session data (all but the language index).
class CalcenzaSortingDataPersist : public CPMUnknown<ICalcenzaSortingData>
{
public:
    explicit CalcenzaSortingDataPersist(IPMUnknown* boss) : CPMUnknown<ICalcenzaSortingData>(boss)
    {
        // The session data does not carry the language; until the first copy it is the default one.
        InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
        // When the language utilities cannot be queried, the index keeps its initial value of -1.
        if (languages)
            languages->GetDefaultLanguage(fLanguageIndex);
    }

    int32 GetKey1Column() const override { return fKeyColumn[0]; }
    void SetKey1Column(int32 column) override { Store(fKeyColumn[0], column); }
    int32 GetKey1Type() const override { return fKeyType[0]; }
    void SetKey1Type(int32 type) override { Store(fKeyType[0], type); }
    int32 GetKey1Order() const override { return fKeyOrder[0]; }
    void SetKey1Order(int32 order) override { Store(fKeyOrder[0], order); }
    int32 GetKey2Column() const override { return fKeyColumn[1]; }
    void SetKey2Column(int32 column) override { Store(fKeyColumn[1], column); }
    int32 GetKey2Type() const override { return fKeyType[1]; }
    void SetKey2Type(int32 type) override { Store(fKeyType[1], type); }
    int32 GetKey2Order() const override { return fKeyOrder[1]; }
    void SetKey2Order(int32 order) override { Store(fKeyOrder[1], order); }
    int32 GetKey3Column() const override { return fKeyColumn[2]; }
    void SetKey3Column(int32 column) override { Store(fKeyColumn[2], column); }
    int32 GetKey3Type() const override { return fKeyType[2]; }
    void SetKey3Type(int32 type) override { Store(fKeyType[2], type); }
    int32 GetKey3Order() const override { return fKeyOrder[2]; }
    void SetKey3Order(int32 order) override { Store(fKeyOrder[2], order); }
    int32 GetScope() const override { return fScope; }
    void SetScope(int32 scope) override { Store(fScope, scope); }
    bool16 GetCaseSensitive() const override { return fCaseSensitive; }
    void SetCaseSensitive(bool16 caseSensitive) override { Store(fCaseSensitive, caseSensitive); }
    int16 GetLanguageIndex() const override { return fLanguageIndex; }
    void SetLanguageIndex(int16 index) override { Store(fLanguageIndex, index); }

    /// Marks the session data changed on every call, also when nothing differs.
    void CopyFrom(const ICalcenzaSortingData* other) override
    {
        if (!other)
            return;
        // The language index is copied before PreDirty; it is not one of the fields ReadWrite
        // streams. PreDirty then comes before the first change to a streamed field.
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
        // Xfer moves each value in whichever direction the stream runs, so one order serves both
        // reading and writing. Changing this order, or adding a field, changes the layout of data
        // already written.
        for (int32& column : fKeyColumn)
            stream->XferInt32(column);
        for (int32& order : fKeyOrder)
            stream->XferInt32(order);
        for (int32& type : fKeyType)
            stream->XferInt32(type);
        stream->XferInt32(fScope);
        // After a read, fLanguageIndex still holds the value set by the constructor, since it is
        // not streamed.
        stream->XferBool(fCaseSensitive);
    }

private:
    // The result is the same as a plain assignment. Nothing is marked dirty here: of the methods
    // shown, only CopyFrom calls PreDirty.
    template <class T>
    static void Store(T& field, T value)
    {
        if (field != value)
            field = value;
    }

    // Index 0 holds key 1, index 1 key 2 and index 2 key 3; every option starts at zero.
    int32 fKeyColumn[3] = {0, 0, 0};
    int32 fKeyOrder[3] = {0, 0, 0};
    int32 fKeyType[3] = {0, 0, 0};
    int32 fScope = 0;
    int16 fLanguageIndex = -1;
    bool16 fCaseSensitive = kFalse;
};

// Registers the class as a persistent implementation, so the session data is streamed through
// ReadWrite.
CREATE_PERSIST_PMINTERFACE(CalcenzaSortingDataPersist, kCalcenzaSortingDataPersistImpl);
