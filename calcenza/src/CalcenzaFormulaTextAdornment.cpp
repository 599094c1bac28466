/*
 * Fills a rectangle in a fixed RGB colour behind each glyph run it is given, on screen only and
 * only while the document's workspace settings show formulas. DocumentShowsFormulas follows the
 * run's line to its database, root document and workspace to read that flag. ToFixed converts the
 * draw priority to 16.16 fixed point.
 */
#include "CPMUnknown.h"
#include "CalcenzaID.h"
#include "ICalcenzaFormulaSettings.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "ILineExtents.h"
#include "ITextAdornment.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

#include <cmath>

namespace {

/// A real in the host's 16.16 fixed point, clamped to its range.
int32 ToFixed(double value)
{
    // The top of the range is 32767 plus the largest fraction, 65535/65536; the 1e-8 slack lets
    // values a hair outside pass without clamping.
    const double lowest = -32768.0, highest = 32767.0 + 65535.0 / 65536.0;
    if (value < lowest - 1e-8)
        value = lowest;
    else if (value > highest + 1e-8)
        value = highest;
    // Rounds to the nearest 1/65536: 1.5 gives 98304, and -0.25 gives -16384.
    return static_cast<int32>(std::floor(value * 65536.0 + 0.5));
}

bool DocumentShowsFormulas(const ILineExtents* line)
{
    IDataBase* db = line ? line->GetDataBase() : nullptr;
    // Any missing link from line to settings means formulas are not shown.
    if (!db)
        return false;
    InterfacePtr<IDocument> document(db, db->GetRootUID(), PMIID(IID_IDOCUMENT));
    if (!document)
        return false;
    InterfacePtr<ICalcenzaFormulaSettings> settings(document->GetDocWorkSpace(), PMIID(IID_ICALCENZAFORMULASETTINGS));
    return settings && settings->GetShowFormulas();
}

} // namespace

/// Marks formula text with an opaque coloured background behind its glyphs while the document shows
/// formulas.
class CalcenzaFormulaTextAdornment : public CPMUnknown<ITextAdornment>
{
public:
    explicit CalcenzaFormulaTextAdornment(IPMUnknown* boss) : CPMUnknown<ITextAdornment>(boss) {}

    int32 GetDrawPriority() const override { return ToFixed(-16384.0 - 0.54); }
    void BeginDraw() override {}

    void DrawAdornment(GraphicsData* gd, int32 drawFlags, const TextRunDrawData& run, void*,
                       const GlyphRunData& glyphs) override
    {
        // Printing and export never get the fill.
        if ((drawFlags & (kDrawFlagPrinting | kDrawFlagExporting)) != 0 || !gd || !gd->GetGraphicsPort())
            return;
        if (!DocumentShowsFormulas(run.line))
            return;
        PMReal width = 0;
        for (PMReal advance : glyphs.advances)
            width += advance;
        // A final glyph with ID 0xFFFFFFFF is left out of the width.
        if (!glyphs.glyphIDs.empty() && glyphs.glyphIDs.back() == 0xFFFFFFFFu && !glyphs.advances.empty())
            width -= glyphs.advances.back();
        if (width <= 1e-8)
            return;
        const PMLineSeg extent = run.line->GetVerticalExtent();
        PMRect rect;
        rect.left = run.x;
        rect.top = extent.Start() + 1;
        rect.right = rect.left + width;
        // The rectangle is inset one unit at the top and bottom of the line's vertical extent: an
        // extent from 10 to 22 gives 11 to 21.
        rect.bottom = rect.top + (extent.End() - extent.Start() - 2);
        IGraphicsPort* port = gd->GetGraphicsPort();
        port->newpath();
        port->rectangle(rect);
        port->setrgbcolor(0.97, 0.70, 0.14);
        port->fill();
    }

    int32 GetInkOutset() const override { return 0; }
};

CREATE_PMINTERFACE(CalcenzaFormulaTextAdornment, kCalcenzaFormulaTextAdornmentImpl);
