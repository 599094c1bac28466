#pragma once
#include "PMTypes.h"

class ITextModel;

/// A range of a story's text; holds a reference of the text model.
class PUBLIC_DECL TextRange
{
public:
    TextRange() = default;
    TextRange(ITextModel* model, int32 start, int32 length);
    TextRange(const TextRange& other);
    TextRange& operator=(const TextRange& other);
    ~TextRange();

    /// The text model (borrowed), or null.
    ITextModel* GetTextModel() const { return fModel; }
    int32 Start() const { return fStart; }
    int32 Length() const { return fLength; }
    int32 End() const { return fStart + fLength; }
    /// A model is given and the range lies within its text.
    bool16 IsValid() const;

private:
    ITextModel* fModel = nullptr;
    int32 fStart = 0;
    int32 fLength = 0;
};

/// A text selection or range as start and end (end exclusive).
class PUBLIC_DECL RangeData
{
public:
    RangeData() = default;
    RangeData(int32 start, int32 end) : fStart(start < end ? start : end), fEnd(start < end ? end : start) {}
    int32 Start() const { return fStart; }
    int32 End() const { return fEnd; }
    int32 Length() const { return fEnd - fStart; }
    bool16 IsInsertionPoint() const { return fStart == fEnd; }
    /// The index lies in the range (an insertion point contains its own index).
    bool16 Contains(int32 index) const { return fStart == fEnd ? index == fStart : index >= fStart && index < fEnd; }

private:
    int32 fStart = 0;
    int32 fEnd = 0;
};
