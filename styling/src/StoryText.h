#pragma once
#include "ITextDataStrand.h"
#include "InterfacePtr.h"

#include <string>

class ITextModel;

/// Reads a story's text through its text-data strand, chunk by chunk.
class StoryText
{
public:
    explicit StoryText(const ITextModel* model);

    /// The units of [start, start + length) clipped to the text; empty without a text-data strand.
    std::u16string Read(int32 start, int32 length) const;
    int32 TotalLength() const { return fTotal; }

private:
    InterfacePtr<ITextDataStrand> fData;
    int32 fTotal = 0;
};
