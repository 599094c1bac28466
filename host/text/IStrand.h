#pragma once
#include "IPMUnknown.h"
#include "TextStrandIDs.h"

/// A strand of a story as a sequence of runs: on the paragraph strand (kParaAttrStrandBoss) each
/// paragraph is a run of its own; on the character strand (kCharAttrStrandBoss) a run is a stretch of equal
/// attributes. Reached with ITextModel::QueryStrand(strand class, IID_ISTRAND).
class IStrand : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTRAND);

    /// The characters from a position to the end of the run that holds it, and the run's start. A
    /// paragraph's run never reaches into the next paragraph. Outside the text: 0, and a start of -1.
    virtual int32 GetRunLength(int32 position, int32* runStart = nullptr) const = 0;
    /// The strand's length: the story's total length.
    virtual int32 GetStrandLength() const = 0;
};
