#pragma once
#include "IPMUnknown.h"
#include "TextStrandIDs.h"
#include "WideString.h"

/// A story's text as it is stored, in chunks (kTextDataStrandBoss). Reached with
/// ITextModel::QueryStrand(kTextDataStrandBoss, IID_ITEXTDATASTRAND).
class ITextDataStrand : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTDATASTRAND);

    /// Appends to out the code units from a position to the end of the chunk that holds it, at most
    /// maxUnits of them; returns how many it appended (0 outside the text or for maxUnits below 1).
    virtual int32 AppendChunk(int32 position, int32 maxUnits, WideString& out) const = 0;
    /// The chunk that holds a position: its start and its length (0 outside the text).
    virtual int32 GetChunkLength(int32 position, int32* chunkStart = nullptr) const = 0;
};
