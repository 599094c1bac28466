/*
 * Draws a story range headlessly. Draw splits the range into one line per paragraph and each line
 * into character-attribute runs, and DrawRun draws every run with the adornments its attributes
 * report through IAttrReport::TellComposition. The collected adornment classes are created and
 * sorted by draw priority, and the glyphs are shown once, between the negative and the
 * non-negative priorities. Line gives adornments the line's vertical extent and database.
 * RecordingGraphicsPort keeps the path, the colour, the fills and an operation log, so the drawing
 * order can be checked afterwards.
 */
#include "TextDrawing.h"

#include "IAttrReport.h"
#include "IComposeAdornments.h"
#include "ILineExtents.h"
#include "ITextAdornment.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "IAttributeStrand.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

/// A line of the headless layout.
class Line final : public ILineExtents
{
public:
    // A stack object of Draw whose count is only counted and never frees it, so adornments can
    // AddRef and Release it while a run is drawn.
    Line(PMLineSeg extent, IDataBase* db) : fExtent(extent), fDataBase(db) {}

    IPMUnknown* QueryInterface(PMIID iid) const override
    {
        if (iid != PMIID(IID_ILINEEXTENTS))
            return nullptr;
        AddRef();
        return const_cast<Line*>(this);
    }
    void AddRef() const override { ++fCount; }
    void Release() const override { --fCount; }
    PMLineSeg GetVerticalExtent() const override { return fExtent; }
    IDataBase* GetDataBase() const override { return fDataBase; }

private:
    PMLineSeg fExtent;
    IDataBase* fDataBase;
    mutable std::atomic<int32> fCount{1};
};

/// Collects the adornments the attributes of a run ask for.
class Adornments final : public IComposeAdornments
{
public:
    void AddAdornment(ClassID adornment, ClassID, int32) override
    {
        // Each class is kept once, in the order it was first asked for, however many attributes of
        // the run ask for it.
        if (std::find(fClasses.begin(), fClasses.end(), adornment) == fClasses.end())
            fClasses.push_back(adornment);
    }
    const std::vector<ClassID>& Classes() const { return fClasses; }

private:
    std::vector<ClassID> fClasses;
};

void DrawRun(const ITextModel* model, const IAttributeStrand* strand, const Line& line, PMReal x, int32 start,
             int32 length, IGraphicsPort* port, int32 drawFlags)
{
    Adornments adornments;
    const AttributeBossList attrs = strand->GetRunAttributes(start);
    for (int32 i = 0; i < attrs.CountBosses(); ++i) {
        InterfacePtr<IAttrReport> report(static_cast<IAttrReport*>(attrs.QueryBossN(i, PMIID(IID_IATTRREPORT))));
        if (report)
            report->TellComposition(model, start, &adornments);
    }
    std::vector<std::pair<int32, InterfacePtr<ITextAdornment>>> ordered;
    for (ClassID cls : adornments.Classes()) {
        InterfacePtr<ITextAdornment> adornment(
            static_cast<ITextAdornment*>(CreateObject(cls, PMIID(IID_ITEXTADORNMENT))));
        if (adornment)
            ordered.emplace_back(adornment->GetDrawPriority(), adornment);
    }
    // Stable, so adornments of equal priority keep their first-asked order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    TextRunDrawData run;
    run.line = &line;
    run.x = x;
    run.textStart = start;
    run.textLength = length;
    GlyphRunData glyphs;
    // One glyph per character, each advanced by kGlyphAdvance. Carriage returns and cell ends get
    // the all-ones ID that the code marks as invisible.
    for (int32 i = start; i < start + length; ++i) {
        const UTF16TextChar c = model->GetChar(i);
        const bool invisible = c == kTextChar_CR || c == kTextChar_EndOfCell;
        glyphs.glyphIDs.push_back(invisible ? 0xFFFFFFFFu : uint32(c));
        glyphs.advances.push_back(TextDrawing::kGlyphAdvance);
    }
    GraphicsData gd(port);
    bool glyphsShown = false;
    for (auto& entry : ordered) {
        // Glyphs go just before the first adornment of priority 0 or more; e.g. priorities -1, 0,
        // 2 give adornment, glyphs, adornment, adornment. The y value is the line's bottom, 12 on
        // the first line.
        if (entry.first >= 0 && !glyphsShown) {
            port->show(x, line.GetVerticalExtent().End(), length);
            glyphsShown = true;
        }
        entry.second->BeginDraw();
        entry.second->DrawAdornment(&gd, drawFlags, run, nullptr, glyphs);
    }
    if (!glyphsShown)
        port->show(x, line.GetVerticalExtent().End(), length);
}

} // namespace

namespace TextDrawing {

int32 Draw(const ITextModel* model, int32 start, int32 length, IGraphicsPort* port, int32 drawFlags)
{
    // A null model or port, or an empty, negative or overflowing range, draws nothing and counts
    // zero lines.
    if (!model || !port || start < 0 || length <= 0 || start + length > model->TotalLength())
        return 0;
    InterfacePtr<IAttributeStrand> strand(static_cast<IAttributeStrand*>(
        model->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    if (!strand)
        return 0;
    IDataBase* db = ::GetDataBase(model);
    const int32 end = start + length;
    int32 lines = 0;
    int32 position = start;
    while (position < end) {
        int32 paraStart = position, paraEnd = end;
        model->GetParagraph(position, &paraStart, &paraEnd);
        const int32 lineEnd = std::min(std::max(paraEnd, position + 1), end);
        const PMReal top = lines * kLineHeight;
        const Line line(PMLineSeg(top, top + kLineHeight), db);
        PMReal x = 0;
        while (position < lineEnd) {
            int32 count = 0;
            strand->GetRunAttributes(position, &count);
            // The run is cut to the line and is at least one character, even when the strand
            // reports no run; e.g. a 3-character run at x 0 moves x to 18.
            const int32 runLength = std::max(1, std::min(count, lineEnd - position));
            DrawRun(model, strand.get(), line, x, position, runLength, port, drawFlags);
            x += runLength * kGlyphAdvance;
            position += runLength;
        }
        ++lines;
    }
    return lines;
}

} // namespace TextDrawing

void RecordingGraphicsPort::newpath()
{
    fPath.clear();
}

void RecordingGraphicsPort::rectangle(const PMRect& rect)
{
    fPath.push_back(rect);
}

void RecordingGraphicsPort::setrgbcolor(PMReal r, PMReal g, PMReal b)
{
    fR = r;
    fG = g;
    fB = b;
}

void RecordingGraphicsPort::fill()
{
    // Each rectangle of the path becomes a fill in the current colour with its own 'F', and the
    // path is emptied, so a repeated fill records nothing.
    for (const PMRect& rect : fPath) {
        fFills.push_back(Fill{rect, fR, fG, fB});
        fOps.push_back('F');
    }
    fPath.clear();
}

void RecordingGraphicsPort::show(PMReal, PMReal, int32)
{
    fOps.push_back('G');
}
