#pragma once
#include "IGraphicsPort.h"
#include "ITextModel.h"

#include <vector>

/// The host's headless text drawing: every paragraph of the range is one line (fixed line height and
/// glyph advance); each character-attribute run of a line is drawn with the adornments its attributes ask
/// for (IAttrReport), those below priority 0 before the glyphs and the others after them.
namespace TextDrawing {

constexpr PMReal kLineHeight = 12.0;
constexpr PMReal kGlyphAdvance = 6.0;

/// Draws a range of a story; returns the number of lines drawn.
PUBLIC_DECL int32 Draw(const ITextModel* model, int32 start, int32 length, IGraphicsPort* port, int32 drawFlags = 0);

} // namespace TextDrawing

/// A graphics port that records what is drawn, for a headless host.
class PUBLIC_DECL RecordingGraphicsPort : public IGraphicsPort
{
public:
    struct Fill
    {
        PMRect rect;
        PMReal r, g, b;
    };

    void newpath() override;
    void rectangle(const PMRect& rect) override;
    void setrgbcolor(PMReal r, PMReal g, PMReal b) override;
    void fill() override;
    void show(PMReal x, PMReal y, int32 glyphCount) override;

    /// The filled rectangles, in drawing order.
    const std::vector<Fill>& Fills() const { return fFills; }
    /// Operations in order: 'F' a fill, 'G' glyphs shown.
    const std::vector<char>& Operations() const { return fOps; }

private:
    std::vector<PMRect> fPath;
    PMReal fR = 0, fG = 0, fB = 0;
    std::vector<Fill> fFills;
    std::vector<char> fOps;
};
