#pragma once
#include "PMString.h"
#include "ScriptingIDs.h"
#include "IPMUnknown.h"

/// One unit of measure of the host: reads a measurement text in that unit.
class IUnitOfMeasure
{
public:
    virtual ~IUnitOfMeasure() = default;
    /// The unit's name ("points", ...).
    virtual PMString GetName() const = 0;
    /// Reads a number followed by this unit's abbreviation into points; false when the text is not such a
    /// measurement. flags: 0.
    virtual bool16 StringToUnits(const PMString& text, PMReal& points, int32 flags) const = 0;
};

/// The units of measure of the session (interface 0x1203 on the session), in the order they are asked.
class IUnitOfMeasureList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IUNITOFMEASURELIST);
    virtual int32 CountUnits() const = 0;
    /// The unit at an index (borrowed; it lives as long as the list), or null.
    virtual const IUnitOfMeasure* GetUnit(int32 index) const = 0;
};
