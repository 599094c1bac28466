#pragma once
#include "AttributeBossList.h"
#include "TextIDs.h"
#include "UIDRef.h"

/// The attribute runs of one strand of a story: runs cover the text without gaps; neighbouring runs
/// differ. Character runs split at the edges of an applied range and merge with equal neighbours;
/// paragraph runs cover whole paragraphs.
class IAttributeStrand : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IATTRIBUTESTRAND);

    /// The attributes of the run that holds a position (a copy): the overrides local to the run, over its
    /// style; the number of characters from the position to the run's end; the run's start. Outside the
    /// text: an empty list, count 0, start -1.
    virtual AttributeBossList GetRunAttributes(int32 position, int32* countToRunEnd = nullptr,
                                               int32* runStart = nullptr) const = 0;
    /// The style of the run that holds a position: the strand's default style (see IStyleTable) when the
    /// run has none; count and start as for GetRunAttributes. Outside the text: kInvalidUID.
    virtual UID GetStyleUID(int32 position, int32* countToRunEnd = nullptr, int32* runStart = nullptr) const = 0;
    /// The attribute of a class at a position asked for an interface (one reference), or null.
    virtual IPMUnknown* QueryAttributeAt(int32 position, ClassID attrClass, PMIID iid) const = 0;
    virtual int32 CountRuns() const = 0;
    /// The n-th run's start and length; false when out of range.
    virtual bool16 GetNthRun(int32 n, int32* start, int32* length) const = 0;
    /// kCharAttrStrandBoss or kParaAttrStrandBoss.
    virtual ClassID GetStrandClass() const = 0;
};
