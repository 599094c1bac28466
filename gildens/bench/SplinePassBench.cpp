// Passing one package of graphic-frame styling (stroke, corners, gradient fill, effects, wrap, rotation)
// from a source frame to 100 and 1000 frames, one pass command per frame in one sequence as the engine
// issues them, beside a baseline that gives the frames the source's graphic attributes and effects with
// two host commands per frame. Prints the cost per frame at each size, its growth from the smallest size
// (goal: within 1.5) and the ratio to the baseline.
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "CommandJournal.h"
#include "DocumentUtils.h"
#include "GildensID.h"
#include "GraphicStyleDescriptor.h"
#include "IGraphicAttrCmdData.h"
#include "IGraphicAttrCmdUtils.h"
#include "IGraphicAttributeUtils.h"
#include "ISession.h"
#include "ITextWrap.h"
#include "ITransformUtils.h"
#include "ITransparencyUtils.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SwatchUtils.h"

#include "FramePassBench.h"

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace Code = AttributeCodes;

namespace {

namespace GAT = GraphicAttributeTable;

// Builds an empty source frame with a gradient fill from two swatches, a stroke of weight 3, a
// corner size of 6, a gradient start point, two transparency values and bounding-box text wrap. It
// then serves the harness the same five calls, plus a count of host commands per frame. Targets
// are the frames themselves.
class Session : public FramePassBench::PassDocument
{
public:
    Session()
    {
        // Both utils live for the whole session: fAttrs is also used by Check, and fTransparency
        // by Baseline.
        fAttrs.reset(UtilsBoss::QueryUtils<IGraphicAttributeUtils>());
        fTransparency.reset(UtilsBoss::QueryUtils<ITransparencyUtils>());
        const UID red = SwatchUtils::CreateColorSwatch(fDb, PMString("Red"), {0, 100, 100, 0});
        const UID blue = SwatchUtils::CreateColorSwatch(fDb, PMString("Blue"), {100, 0, 0, 0});
        const UID dusk = SwatchUtils::CreateGradient(fDb, PMString("Dusk"), IGradient::kLinear, {{red, 0, 50}, {blue, 100, 50}});
        fSource = PageItemUtils::CreateEmptyFrame(fRoot, PMRectUtils::Make(0, 0, 100, 50));
        const UIDList items(fSource);
        InterfacePtr<IGraphicAttrCmdUtils> cmds(UtilsBoss::QueryUtils<IGraphicAttrCmdUtils>());
        // Each setup command goes through Process, which throws if the command was not made or did
        // not succeed.
        Process(cmds->CreateRenderingObjectCommand(ClassID(GAT::kFillRendering), ClassID(kGradientBoss), dusk, &items,
                                                   kTrue, kTrue));
        Process(fAttrs->CreateValueCommand(ClassID(GAT::kStrokeRendering), GraphicValue::Swatch(red), &items));
        Process(fAttrs->CreateValueCommand(ClassID(GAT::kStrokeWeight), GraphicValue::Real(3), &items));
        Process(fAttrs->CreateValueCommand(GAT::CornerSizeClass(1), GraphicValue::Real(6), &items));
        Process(fAttrs->CreateValueCommand(ClassID(GAT::kFillGradientStart), GraphicValue::Point(20, 10), &items));
        // Sets two transparency keys, one in the fill scope and one in the object scope, each to
        // the int value 1.
        for (const auto& kv : {std::make_pair(0x4, GAT::kFillScope), std::make_pair(0x2905, GAT::kObjectScope)}) {
            ITransparencyUtils::Record r;
            r.key = fTransparency->MakeKey(kv.first, kv.second);
            r.kind = int32(GraphicValueType::kInt32);
            r.value = GraphicValue::Int32(1);
            fTransparency->WriteValues({r}, items, 0, 0);
        }
        {
            // Sets the wrap mode inside its own sequence, closed at the end of the block before
            // history is cleared.
            CmdUtils::SequenceContext seq;
            InterfacePtr<ITextWrap>(fSource, PMIID(IID_ITEXTWRAP))->SetMode(ITextWrap::kBoundingBox);
        }
        // Twenty-four codes, handed unchanged to every pass command.
        fCodes = K2Vector<int32>{Code::kObjectStyle,
                                 Code::kStrokeWeight,
                                 Code::kStrokeColor,
                                 Code::kStrokeTint,
                                 Code::kStrokeCornerEffects,
                                 Code::kStrokeOverprint,
                                 Code::kStrokeCapJoinMiter,
                                 Code::kStrokeGapColorTintOverprint,
                                 Code::kStrokeAlignment,
                                 Code::kStrokeLineTypeStartEnd,
                                 Code::kFillOverprint,
                                 Code::kFillColor,
                                 Code::kFillTint,
                                 Code::kNonprinting,
                                 Code::kObjectTransparency,
                                 Code::kObjectDropShadow,
                                 Code::kObjectFeather,
                                 Code::kObjectInnerGlow,
                                 Code::kFillDropShadow,
                                 Code::kStrokeGradient,
                                 Code::kFillGradient,
                                 Code::kFrameFitting,
                                 Code::kRotate,
                                 Code::kTextWrap};
        CmdUtils::ClearHistory(fDb);
    }

    UIDList MakeTargets(int32 n)
    {
        UIDList targets(fDb);
        CmdUtils::SequenceContext seq;
        for (int32 i = 0; i < n; ++i) {
            // Lays frames out 40 to a row: i = 85 sits at x = 5 * 60 = 300, y = 2 * 40 = 80, with
            // width 50 + 85 % 7 = 51.
            const PMReal x = (i % 40) * 60, y = (i / 40) * 40;
            targets.Append(PageItemUtils::CreateEmptyFrame(fRoot, PMRectUtils::Make(x, y, x + 50 + i % 7, y + 30)).GetUID());
        }
        return targets;
    }
    /// One pass command per target, in one sequence.
    void Pass(const UIDList& targets)
    {
        FramePassBench::PassEach(kPassSplineItemStyleCmdBoss, fCodes, fSource, targets);
    }
    /// The source's graphic attributes and effects, two host commands per target, in one sequence.
    void Baseline(const UIDList& targets)
    {
        // Reads the source's attributes and transparency values once; each target then gets one
        // apply command and one write of the effects.
        InterfacePtr<GraphicStyleDescriptor> style(fSource, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        const AttributeBossList attrs = style->GetAttributes();
        std::vector<ITransparencyUtils::Record> effects;
        for (const auto& kv : style->GetTransparencyValues()) {
            ITransparencyUtils::Record r;
            r.key = kv.first;
            r.kind = int32(kv.second.type);
            // Takes the record kind from the value's own type.
            r.value = kv.second;
            effects.push_back(r);
        }
        CmdUtils::SequenceContext seq;
        for (int32 i = 0; i < targets.Length(); ++i) {
            InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kApplyGraphicAttrCmdBoss)));
            InterfacePtr<IGraphicAttrCmdData>(cmd, PMIID(IID_IGRAPHICATTRCMDDATA))->Set(attrs, 0, kFalse);
            cmd->SetItemList(UIDList(targets.GetRef(i)));
            CmdUtils::ProcessCommand(cmd);
            fTransparency->WriteValues(effects, UIDList(targets.GetRef(i)), 0, 0);
        }
    }
    void Forget(const UIDList& targets)
    {
        PageItemUtils::DeleteItems(targets);
        CmdUtils::ClearHistory(fDb);
    }
    /// Host commands processed per frame by each way, passes and sequences included, on a few frames.
    std::pair<double, double> CommandsPerFrame()
    {
        // Runs ten fresh frames through both ways, and each journal counts the commands processed
        // while it lives; 30 commands gives 3.0 per frame.
        const int32 n = 10;
        const UIDList targets = MakeTargets(n);
        double pass = 0, base = 0;
        {
            testkit::CommandJournal journal;
            Pass(targets);
            // Pass runs first, so Baseline is counted on the same frames after they have already
            // been passed.
            pass = journal.Size() / double(n);
        }
        {
            testkit::CommandJournal journal;
            Baseline(targets);
            base = journal.Size() / double(n);
        }
        // Removes the counting frames so they do not add to later runs.
        Forget(targets);
        return {pass, base};
    }
    bool Check(const UIDList& targets)
    {
        GraphicValue v;
        InterfacePtr<GraphicStyleDescriptor> style(targets.GetRef(targets.Length() - 1), PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
        // Reads only the last target's stroke weight and compares v.x with the 3 given to the
        // source.
        return fAttrs->GetValue(ClassID(GAT::kStrokeWeight), &v, style) == kSuccess && v.x == 3;
    }

private:
    // Takes ownership of the made command, so a null from a factory throws here instead of being
    // processed.
    void Process(ICommand* made)
    {
        InterfacePtr<ICommand> cmd(made);
        if (!cmd || CmdUtils::ProcessCommand(cmd) != kSuccess)
            throw std::runtime_error("setting up the source failed");
    }

    UIDRef fSource;
    InterfacePtr<IGraphicAttributeUtils> fAttrs;
    InterfacePtr<ITransparencyUtils> fTransparency;
    K2Vector<int32> fCodes;
};

} // namespace

int main(int argc, char** argv)
{
    return FramePassBench::RunPassBenchmarks<Session>(argc, argv, [](testkit::PerItemReporter& reporter) {
        // Runs after the timed benchmarks, while the session still exists and before the harness
        // resets it.
        const auto commands = FramePassBench::TheSession<Session>().CommandsPerFrame();
        // The product turns the reporter's per-frame ratio into one per command: a ratio of 2 with
        // 4 pass and 2 baseline commands per frame prints 2 * 2 / 4 = 1.00.
        std::fprintf(reporter.Summary(),
                     "host commands per frame: pass %.1f, baseline %.1f; pass/baseline per command %.2f (at 1000 frames)\n",
                     commands.first, commands.second, reporter.Ratio(1000) * commands.second / commands.first);
    });
}
