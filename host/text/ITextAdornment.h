#pragma once
#include "IGraphicsPort.h"
#include "IPMUnknown.h"
#include "K2Vector.h"

class ILineExtents;

enum : uint32 { IID_ITEXTADORNMENT = 0x64 };

/// Draw flags of a drawing pass.
enum : int32 {
    /// The pass prints.
    kDrawFlagPrinting = 0x200,
    /// The pass draws for an export (no screen-only marks).
    kDrawFlagExporting = 0x1000,
};

/// A run of text drawn on one line: the line, the run's horizontal start and its text range.
struct TextRunDrawData
{
    const ILineExtents* line = nullptr;
    PMReal x = 0;
    int32 textStart = 0;
    int32 textLength = 0;
};

/// The glyphs of a run: glyph IDs (0xFFFFFFFF for an invisible end of line) and their advances.
struct GlyphRunData
{
    K2Vector<uint32> glyphIDs;
    K2Vector<PMReal> advances;
};

/// Draws something with the text of an attribute (an underline, a background); asked for by the attribute's
/// IAttrReport. Adornments of lower priority are drawn first, so they lie behind those of higher priority;
/// glyphs are drawn at priority 0.
class ITextAdornment : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTADORNMENT);

    /// The draw priority in 16.16 fixed point.
    virtual int32 GetDrawPriority() const = 0;
    /// A drawing pass begins.
    virtual void BeginDraw() = 0;
    virtual void DrawAdornment(GraphicsData* gd, int32 drawFlags, const TextRunDrawData& run, void* options,
                               const GlyphRunData& glyphs) = 0;
    /// Space the adornment draws beyond its text.
    virtual int32 GetInkOutset() const = 0;
};
