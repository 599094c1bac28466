/*
 * Copies the object-level styling of one source page item onto a list of target items, as a
 * pass-style command. DoPass collects the styling utilities, the requested attribute codes and the
 * source, then runs a SplinePass that works through fixed groups in order: object style, text
 * insets, stroke, fill, interactive data, effects, gradients, unconditional attributes, frame
 * fitting, transform, text wrap, constraints and export options. Most groups check for their
 * attribute code first. The shared fError field keeps later command groups from running once one
 * fails, and a missing required interface throws CQvException instead. Some groups act only on the
 * first target, while the others hand the whole target list to commands.
 */
#include "PassStyleCmd.h"

#include "AttributeCodeNames.h"
#include "CQvException.h"
#include "CmdUtils.h"
#include "FileUtils.h"
#include "GildensID.h"
#include "GraphicStyleDescriptor.h"
#include "IAnimationMedia.h"
#include "IDocument.h"
#include "IExportOptions.h"
#include "IFrameFittingUtils.h"
#include "IGeometry.h"
#include "IGraphicAttrCmdUtils.h"
#include "IGraphicAttributeUtils.h"
#include "IGraphicStyleLookup.h"
#include "IObjectConstraintUtils.h"
#include "IObjectStyles.h"
#include "IPageItemTypeUtils.h"
#include "IQvStylingUtils.h"
#include "IReferencePoint.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "ITransformUtils.h"
#include "ITransparencyResetData.h"
#include "ITransparencyUtils.h"
#include "IViewUtils.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "QvStylingID.h"
#include "TextInset.h"
#include "TextWrapTransfer.h"

#include <cmath>

namespace {

namespace GAT = GraphicAttributeTable;
namespace Code = AttributeCodes;
using U = IQvStylingUtils;

// Tolerance used for zero tests on opacity, bounding-box sizes and angles, so tiny floating-point
// residues count as zero.
constexpr PMReal kTolerance = 1e-8;
constexpr PMReal kPi = 3.141592653589793;

/// Group order: a group runs only while no host command has failed.
class SplinePass
{
public:
    // Holds references to the codes and targets, not copies, so both must outlive the SplinePass;
    // the source UIDRef is stored by value.
    SplinePass(IQvStylingUtils* utils, const K2Vector<int32>& codes, const UIDRef& source, const UIDList& targets)
        : fUtils(utils), fCodes(codes), fSource(source), fTargets(targets)
    {
    }

    void Run()
    {
        // Without the object-style code nothing is passed at all, not even the attributes of the
        // unconditional group.
        if (!Has(Code::kObjectStyle))
            return;
        // Because the object style is applied first, every later group sets its attributes on top
        // of what that style applied.
        if (Has(Code::kNativeIDObjectStyle))
            ObjectStyle();
        if (fError == kSuccess && Has(Code::kInsetSpacing))
            TextInsets();
        // Runs whatever fError holds, and must come before every later group, because they read
        // fStyle, fAttrs, fAttrCmds and the two rendering classes it fills; it throws when the
        // descriptor or the utilities are missing.
        TakeDescriptor();
        if (fError == kSuccess)
            StrokeWeightColourTint();
        if (fError == kSuccess)
            StrokeShape();
        if (fError == kSuccess)
            Fill();
        // Interactive and Effects both need the source's style lookup; when the source has none,
        // both are skipped and fError is left as it is.
        if (fError == kSuccess && fLookup)
            Interactive();
        if (fError == kSuccess && fLookup)
            Effects();
        if (fError == kSuccess)
            Gradients();
        if (fError == kSuccess)
            Unconditional();
        if (fError == kSuccess && Has(Code::kFrameFitting))
            Fitting();
        if (fError == kSuccess)
            Transform();
        // Text wrap is handed to TextWrapTransfer, and its result becomes fError like any other
        // group's.
        if (fError == kSuccess && Has(Code::kTextWrap))
            fError = TextWrapTransfer::Pass(fSource, fTargets);
        if (fError == kSuccess && Has(Code::kObjectConstraints))
            Constraints();
        if (fError == kSuccess && Has(Code::kObjectExportOptions))
            ExportOptions();
    }

private:
    bool Has(int32 code) const { return fUtils->ContainsAttributeCode(fCodes, code) != kFalse; }
    // An empty target list gives an empty list on the same database; otherwise a one-item list
    // holding just the first target.
    UIDList First() const { return fTargets.IsEmpty() ? UIDList(fTargets.GetDataBase()) : UIDList(fTargets.GetRef(0)); }

    /// Processes a command (none: passed over) and keeps its result.
    void Process(ICommand* made)
    {
        // The InterfacePtr takes the created command and releases it on return; a null command
        // leaves fError untouched, so a command that could not be created is skipped rather than
        // reported.
        InterfacePtr<ICommand> cmd(made);
        if (cmd)
            fError = CmdUtils::ProcessCommand(cmd);
    }

    // Group 1: the applied object style.
    void ObjectStyle()
    {
        InterfacePtr<IObjectStyleRef> ref(fSource, PMIID(IID_IOBJECTSTYLEREF));
        // A source with no object style reference, or whose applied style UID is invalid, passes
        // nothing and leaves fError at kSuccess.
        if (!ref)
            return;
        const UID style = ref->GetAppliedStyle();
        if (fSource.GetDataBase() && style.IsValid())
            fError = ApplyObjectStyle(style);
    }
    ErrorCode ApplyObjectStyle(UID style) const
    {
        // An empty target list fails here, and that failure stops every later group in Run.
        if (fTargets.IsEmpty())
            return kFailure;
        InterfacePtr<IObjectStyleUtils> styleUtils(UtilsBoss::QueryUtils<IObjectStyleUtils>());
        InterfacePtr<IObjectStyleList> styles(styleUtils ? styleUtils->QueryObjectStyles(fTargets.GetDataBase()) : nullptr);
        if (!styles)
            return kFailure;
        InterfacePtr<IObjectStyleInfo> info(fSource.GetDataBase(), style, PMIID(IID_IOBJECTSTYLEINFO));
        if (!info)
            return kFailure;
        // The style is applied only for the categories recorded in the source style's info, using
        // the style list of the targets' database.
        const K2Vector<int32> categories = info->GetCategories();
        InterfacePtr<IObjectStyleApplyUtils> apply(UtilsBoss::QueryUtils<IObjectStyleApplyUtils>());
        return apply ? apply->ApplyObjectStyle(fTargets, styles, style, categories, kFalse) : ErrorCode(kFailure);
    }

    // Group 2: text insets.
    void TextInsets()
    {
        InterfacePtr<TextInset> inset(fSource, PMIID(IID_ITEXTINSET));
        // Missing interfaces throw rather than set fError, so the exception leaves Run and DoPass
        // entirely.
        if (!inset)
            throw CQvException("Could not get TextInset on source item.");
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetTextInsetCmdBoss)));
        if (!cmd)
            throw CQvException("Could not create SetTextInsetCmd.");
        InterfacePtr<TextInset> data(cmd, PMIID(IID_ITEXTINSET));
        if (!data)
            throw CQvException("Could not get TextInset on command data.");
        cmd->SetItemList(fTargets);
        // Both the plain inset and the rectangle inset are copied into the one command that covers
        // all targets.
        data->SetInset(inset->GetInset());
        data->SetRectInset(inset->GetRectInset());
        fError = CmdUtils::ProcessCommand(cmd);
    }

    // Group 3: the descriptor and the two rendering classes.
    void TakeDescriptor()
    {
        // Replaces any held descriptor; a missing descriptor aborts by exception because every
        // later group reads it.
        fStyle.reset(static_cast<GraphicStyleDescriptor*>(fSource.Instantiate(PMIID(IID_IGRAPHICSTYLEDESCRIPTOR))));
        if (!fStyle)
            throw CQvException("Could not get GraphicStyleDescriptor on source item.");
        // The lookup may be null; only Interactive and Effects check it.
        fLookup.reset(static_cast<IGraphicStyleLookup*>(fSource.Instantiate(PMIID(IID_IGRAPHICSTYLELOOKUP))));
        fAttrs.reset(UtilsBoss::QueryUtils<IGraphicAttributeUtils>());
        fAttrCmds.reset(UtilsBoss::QueryUtils<IGraphicAttrCmdUtils>());
        if (!fAttrs || !fAttrCmds)
            throw CQvException("Could not get the graphic-attribute utilities.");
        InterfacePtr<ISwatch> stroke(fAttrs->QueryStrokeRenderingObject(fStyle));
        InterfacePtr<ISwatch> fill(fAttrs->QueryFillRenderingObject(fStyle));
        // The classes of the source's stroke and fill rendering objects, or kInvalidClass when
        // there is none; a kGradientBoss class moves the colour out of the plain stroke and fill
        // steps and into Gradients.
        fStrokeClass = stroke ? stroke->GetClass() : kInvalidClass;
        fFillClass = fill ? fill->GetClass() : kInvalidClass;
    }

    /// Reads a value of a class from the source and gives it to all targets (with the creator's options).
    void PassValue(ClassID cls, int32 option = 0, bool16 flag = kFalse)
    {
        GraphicValue v;
        // When the source's descriptor gives no value for the class, nothing is passed and fError
        // is left unchanged.
        if (fAttrs->GetValue(cls, &v, fStyle) != kSuccess)
            return;
        Process(fAttrs->CreateValueCommand(cls, v, &fTargets, option, flag));
    }
    /// Runs steps while the error is 0.
    template <class... Step>
    void Steps(Step... steps)
    {
        // The fold runs the steps left to right; once a step leaves fError non-zero, ok turns
        // false and the && skips calling the rest. Example: with three steps where the second
        // fails, the third is never called.
        bool ok = true;
        ((ok = ok && (steps(), fError == kSuccess)), ...);
    }

    // Group 4.
    void StrokeWeightColourTint()
    {
        Steps([&] { if (Has(Code::kStrokeWeight)) PassValue(ClassID(GAT::kStrokeWeight)); },
              [&] {
                  // A gradient stroke colour is skipped here and passed by Gradients instead.
                  if (Has(Code::kStrokeColor) && fStrokeClass != ClassID(kGradientBoss))
                      PassValue(ClassID(GAT::kStrokeRendering));
              },
              [&] { if (Has(Code::kStrokeTint)) PassValue(ClassID(GAT::kStrokeTint)); },
              [&] { Corners(GAT::CornerSizeClass); },
              [&] { if (Has(Code::kStrokeOverprint)) PassValue(ClassID(GAT::kStrokeOverprint)); });
    }
    // classOf maps a corner index from 1 to 4 to that corner's attribute class; sizes are passed
    // here and shapes from StrokeShape.
    void Corners(ClassID (*classOf)(int32))
    {
        // Stops at the first corner whose command fails.
        for (int32 corner = 1; corner <= 4 && fError == kSuccess; ++corner)
            if (Has(Code::kStrokeCornerEffects))
                PassValue(classOf(corner));
    }

    // Group 5.
    void StrokeShape()
    {
        Steps([&] { if (Has(Code::kStrokeCapJoinMiter)) PassAll({GAT::kMiterLimit, GAT::kEndCap, GAT::kEndJoin}); },
              [&] {
                  if (!Has(Code::kStrokeGapColorTintOverprint))
                      return;
                  GraphicValue gap;
                  // The gap rendering is passed only when the source's value refers to a valid
                  // object, while gap tint and overprint are still passed when it does not.
                  if (fAttrs->GetValue(ClassID(GAT::kGapRendering), &gap, fStyle) == kSuccess && gap.ref.IsValid())
                      Process(fAttrs->CreateValueCommand(ClassID(GAT::kGapRendering), gap, &fTargets));
                  if (fError == kSuccess)
                      PassAll({GAT::kGapTint, GAT::kGapOverprint});
              },
              [&] { if (Has(Code::kStrokeAlignment)) PassValue(ClassID(GAT::kStrokeAlignment)); },
              [&] {
                  if (Has(Code::kStrokeLineTypeStartEnd))
                      PassAll({GAT::kStrokeType, GAT::kLineStart, GAT::kLineEnd, GAT::kLineStartScale,
                               GAT::kLineEndScale, GAT::kLineEndAlignment});
              },
              [&] { Corners(GAT::CornerShapeClass); });
    }
    // Passes each class in order and returns before the next one once a command has failed.
    void PassAll(std::initializer_list<uint32> classes)
    {
        for (uint32 cls : classes) {
            if (fError != kSuccess)
                return;
            PassValue(ClassID(cls));
        }
    }

    // Group 6.
    void Fill()
    {
        Steps([&] { if (Has(Code::kFillOverprint)) PassValue(ClassID(GAT::kFillOverprint)); },
              [&] {
                  // A gradient fill colour is skipped here, as with the stroke, and left to
                  // Gradients.
                  if (Has(Code::kFillColor) && fFillClass != ClassID(kGradientBoss))
                      PassValue(ClassID(GAT::kFillRendering));
              },
              [&] { if (Has(Code::kFillTint)) PassValue(ClassID(GAT::kFillTint)); },
              [&] { if (Has(Code::kNonprinting)) PassValue(ClassID(GAT::kNonPrinting)); });
    }

    // Group 7: interactive animation and media, first target only.
    void Interactive()
    {
        // Animation and media are copied to the first target only, so an empty list passes
        // nothing.
        if (fTargets.IsEmpty())
            return;
        if (Has(Code::kInteractiveAnimation))
            Animation();
        if (fError == kSuccess && Has(Code::kInteractiveMedia))
            Media();
    }
    void Animation()
    {
        InterfacePtr<IAnimationUtils> anim(UtilsBoss::QueryUtils<IAnimationUtils>());
        InterfacePtr<IAnimationTimingUtils> timing(UtilsBoss::QueryUtils<IAnimationTimingUtils>());
        InterfacePtr<IItemSearchUtils> search(UtilsBoss::QueryUtils<IItemSearchUtils>());
        // Only the animation utilities are required; without timing or search utilities, the parts
        // that use them are skipped.
        if (!anim)
            return;
        UIDRef s = fSource;
        // If the source itself is not animated, the search looks for an animation target under the
        // source's hierarchy and then a layout item mark under its geometry; if neither is found
        // or neither is animated, nothing is copied.
        if (!anim->IsAnimated(s) && search) {
            InterfacePtr<IPMUnknown> node(fSource, PMIID(IID_IHIERARCHY));
            s = search->FindItem(node, PMIID(IID_IANIMATIONTARGET));
            if (!s.GetDataBase()) {
                InterfacePtr<IPMUnknown> geo(fSource, PMIID(IID_IGEOMETRY));
                s = search->FindItem(geo, PMIID(IID_ILAYOUTITEMMARK));
            }
        }
        if (!s.GetDataBase() || !anim->IsAnimated(s))
            return;
        UIDRef t = fTargets.GetRef(0);
        InterfacePtr<IPageItemTypeUtils> frames(UtilsBoss::QueryUtils<IPageItemTypeUtils>());
        InterfacePtr<IPMUnknown> frameData(t, PMIID(IID_IGRAPHICFRAMEDATA));
        // A first target that is not a text frame is swapped for the layout item mark found under
        // its geometry, when there is one.
        if (frames && !frames->IsTextFrameData(frameData) && search) {
            InterfacePtr<IPMUnknown> geo(t, PMIID(IID_IGEOMETRY));
            const UIDRef found = search->FindItem(geo, PMIID(IID_ILAYOUTITEMMARK));
            if (found.GetDataBase())
                t = found;
        }
        const std::vector<AnimationSetting> settings = anim->GetSettings(s);
        // Settings are applied only when the source has any, and a failed apply ends the copy with
        // that error.
        if (!settings.empty() && (fError = anim->ApplySettings(t, settings)) != kSuccess)
            return;
        // copySingle copies one indexed value from the animated source to the target and reports
        // whether the set succeeded.
        auto copySingle = [&](int32 k) { return anim->SetSingle(t, k, anim->GetSingle(s, k)) != kFalse; };
        if (anim->HasExtendedData(s)) {
            // The result for index 0 is not checked, while a failure on index 1 or 2 sets kFailure
            // and stops.
            copySingle(0);
            if (!copySingle(1) || !copySingle(2))
                return void(fError = kFailure);
            // The source's four entry lists are copied entry by entry, and the first failed read
            // or write stops with kFailure.
            for (int32 list = 0; list < 4; ++list)
                for (int32 i = 0; i < anim->CountListEntries(s, list); ++i) {
                    AnimationSetting e;
                    if (!anim->GetListEntry(s, list, i, &e) || !anim->SetListEntry(t, list, e))
                        return void(fError = kFailure);
                }
            std::vector<AnimationSetting> keyed;
            if (anim->GetKeyedSettings(s, keyed) && !anim->SetKeyedSettings(t, keyed))
                return void(fError = kFailure);
        }
        // Indices 3 through 7 are copied whether or not the source has extended data.
        for (int32 k = 3; k < 8; ++k)
            if (!copySingle(k))
                return void(fError = kFailure);
        // One add-timing command is processed for each source timing entry, stopping at the first
        // command that fails.
        for (int32 i = 0; timing && i < timing->CountTimingEntries(s) && fError == kSuccess; ++i) {
            InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kAddAnimationTimingCmdBoss)));
            InterfacePtr<IAnimationTimingData> data(cmd, PMIID(IID_IANIMATIONTIMINGDATA));
            if (!cmd || !data)
                return void(fError = kFailure);
            data->Set(t, timing->GetTimingEntry(s, i));
            fError = CmdUtils::ProcessCommand(cmd);
        }
    }
    void Media()
    {
        InterfacePtr<IMediaUtils> media(UtilsBoss::QueryUtils<IMediaUtils>());
        if (!media)
            return;
        IDataBase* db = fSource.GetDataBase();
        const UID sourceMedia = media->GetMediaItem(fSource);
        // Nothing is copied when the source has no media item or when its media item is the source
        // itself.
        if (!sourceMedia.IsValid() || sourceMedia == fSource.GetUID())
            return;
        InterfacePtr<IMediaData> from(db, sourceMedia, PMIID(IID_IMEDIADATA));
        const UID targetMedia = media->GetMediaItem(fTargets.GetRef(0));
        if (!from || !targetMedia.IsValid())
            return;
        const UIDRef to(fTargets.GetDataBase(), targetMedia);
        // Kind 3 places the source's file path on the target, kind 2 only applies a link when the
        // target's media is already linked, and any other kind is set directly.
        const int32 kind = from->GetKind();
        if (kind == 3) {
            fError = media->PlaceFile(to, 3, FileUtils::PMStringToSysFile(from->GetFilePath()), 0);
        } else if (kind == 2) {
            InterfacePtr<IMediaData> target(to, PMIID(IID_IMEDIADATA));
            if (target && target->IsLinked())
                fError = media->ApplyLink(to);
        } else {
            fError = media->SetKind(to, kind);
        }
        InterfacePtr<IMediaEntries> sourceEntries(db, sourceMedia, PMIID(IID_IMEDIAENTRIES));
        InterfacePtr<IMediaEntries> targetEntries(to, PMIID(IID_IMEDIAENTRIES));
        if (fError == kSuccess && sourceEntries && targetEntries) {
            // All existing target entries are removed first, so the target ends up with the
            // source's list rather than a merge. For example, n = 3 removes indices {0, 1, 2}.
            if (const int32 n = targetEntries->Count()) {
                K2Vector<int32> all;
                for (int32 i = 0; i < n; ++i)
                    all.push_back(i);
                fError = targetEntries->RemoveEntries(all, n, 8);
            }
            for (int32 i = 0; i < sourceEntries->Count() && fError == kSuccess; ++i)
                fError = targetEntries->AddEntry(sourceEntries->GetEntry(i), 0);
        }
        // The source media data is closed after the entries and before the settings are copied.
        from->Close();
        InterfacePtr<IMediaSettings> sourceSettings(db, sourceMedia, PMIID(IID_IMEDIASETTINGS));
        InterfacePtr<IMediaSettings> targetSettings(to, PMIID(IID_IMEDIASETTINGS));
        if (fError != kSuccess || !sourceSettings || !targetSettings)
            return;
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetMediaSettingsCmdBoss)));
        InterfacePtr<IMediaSettingsData> data(cmd, PMIID(IID_IMEDIASETTINGSDATA));
        if (!cmd || !data)
            return void(fError = kFailure);
        // One settings command on the target media copies the description, the poster kind and
        // volume, and five boolean flags.
        cmd->SetItemList(UIDList(to));
        data->SetString(IMediaSettings::kDescription, sourceSettings->GetString(IMediaSettings::kDescription));
        for (int32 key : {IMediaSettings::kPosterKind, IMediaSettings::kVolume})
            data->SetInt32(key, sourceSettings->GetInt32(key));
        for (int32 key : {IMediaSettings::kLoop, IMediaSettings::kPlayOnLoad, IMediaSettings::kShowControls,
                          IMediaSettings::kStopOnTurn, IMediaSettings::kControllerOnHover})
            data->SetBool(key, sourceSettings->GetBool(key));
        fError = CmdUtils::ProcessCommand(cmd);
    }

    // Group 8: effects.
    void Effects()
    {
        // Without transparency utilities, the whole effects group is skipped with no error.
        InterfacePtr<ITransparencyUtils> tu(UtilsBoss::QueryUtils<ITransparencyUtils>());
        if (!tu)
            return;
        Steps([&] {
                  if (!Has(Code::kObjectTransparency))
                      return;
                  // A source still at the default (blend mode 0 and opacity 100 within 1e-8)
                  // resets the targets rather than copying. For example, opacity 99.9 with blend
                  // mode 0 takes the copy path.
                  if (tu->GetBlendMode(fStyle) == 0 && std::fabs(tu->GetOpacity(fStyle) - 100.0) < kTolerance)
                      Reset(kResetObjectTransparencyCmdBoss, IID_IOBJECTTRANSPARENCYRESETDATA, true);
                  else
                      fError = tu->CopyObjectTransparency(fLookup, fTargets, 1);
              },
              [&] {
                  // The object place is kNoPlace because the step above handles object
                  // transparency; the text place counts only when the source and the first target
                  // are both text frames.
                  Gather(U::kTransparencyEffect, {kNoPlace, Code::kStrokeTransparency, Code::kFillTransparency,
                                                  TextBitAllowed() ? Code::kTextTransparency : kNoPlace});
              },
              [&] {
                  if (!Has(Code::kObjectDropShadow))
                      return;
                  // A non-zero drop shadow mode copies the shadow; mode 0 resets the targets
                  // instead.
                  if (tu->GetDropShadowMode(fStyle) != 0)
                      fError = tu->CopyDropShadow(fLookup, fTargets, 1);
                  else
                      Reset(kResetDropShadowCmdBoss, IID_IDROPSHADOWRESETDATA, false);
              },
              [&] {
                  Gather(U::kDropShadowEffect,
                         {kNoPlace, Code::kStrokeDropShadow, Code::kFillDropShadow, Code::kTextDropShadow});
              },
              [&] {
                  if (!Has(Code::kObjectFeather))
                      return;
                  // Feather follows the same rule: copy when the mode is non-zero, reset when it
                  // is 0.
                  if (tu->GetFeatherMode(fStyle) != 0)
                      fError = tu->CopyFeather(fLookup, fTargets, 1);
                  else
                      Reset(kResetFeatherCmdBoss, IID_IFEATHERRESETDATA, false);
              },
              [&] {
                  Gather(U::kFeatherEffect, {kNoPlace, Code::kStrokeFeather, Code::kFillFeather, Code::kTextFeather});
              },
              [&] {
                  // From inner glow on, all four places are gathered, including the object place.
                  Gather(U::kInnerGlowEffect, {Code::kObjectInnerGlow, Code::kStrokeInnerGlow, Code::kFillInnerGlow,
                                               Code::kTextInnerGlow});
              },
              [&] {
                  Gather(U::kInnerShadowEffect, {Code::kObjectInnerShadow, Code::kStrokeInnerShadow,
                                                 Code::kFillInnerShadow, Code::kTextInnerShadow});
              },
              [&] {
                  Gather(U::kOuterGlowEffect, {Code::kObjectOuterGlow, Code::kStrokeOuterGlow, Code::kFillOuterGlow,
                                               Code::kTextOuterGlow});
              },
              [&] {
                  Gather(U::kBevelAndEmbossEffect, {Code::kObjectBevelAndEmboss, Code::kStrokeBevelAndEmboss,
                                                    Code::kFillBevelAndEmboss, Code::kTextBevelAndEmboss});
              },
              [&] {
                  Gather(U::kSatinEffect,
                         {Code::kObjectSatin, Code::kStrokeSatin, Code::kFillSatin, Code::kTextSatin});
              },
              [&] {
                  Gather(U::kDirectionalFeatherEffect,
                         {Code::kObjectDirectionalFeather, Code::kStrokeDirectionalFeather,
                          Code::kFillDirectionalFeather, Code::kTextDirectionalFeather});
              },
              [&] {
                  Gather(U::kGradientFeatherEffect, {Code::kObjectGradientFeather, Code::kStrokeGradientFeather,
                                                     Code::kFillGradientFeather, Code::kTextGradientFeather});
              });
    }
    /// A place of an effect kind that this pass does not gather.
    static constexpr int32 kNoPlace = -1;
    /// The codes of a kind by place (object, stroke, fill, text; kNoPlace for a place not passed here).
    void Gather(int32 kind, std::initializer_list<int32> placeCodes)
    {
        // The bit doubles for each place in order (object 1, stroke 2, fill 4, text 8), and
        // kNoPlace still advances it so places keep their positions. For example, {kNoPlace,
        // stroke set, fill set, text unset} gives mask 2|4 = 6; a mask of 0 makes no call.
        int32 mask = 0, bit = 1;
        for (int32 code : placeCodes) {
            if (code != kNoPlace && Has(code))
                mask |= bit;
            bit <<= 1;
        }
        if (mask)
            fError = fUtils->GatherObjectStyleAttributes(fLookup, fStyle, kind, mask, fTargets);
    }
    // True only when both the source and the first target are text frames; missing utilities or an
    // empty target list give false.
    bool TextBitAllowed() const
    {
        InterfacePtr<IPageItemTypeUtils> frames(UtilsBoss::QueryUtils<IPageItemTypeUtils>());
        if (!frames || fTargets.IsEmpty())
            return false;
        InterfacePtr<IPMUnknown> source(fSource, PMIID(IID_IGRAPHICFRAMEDATA));
        if (!frames->IsTextFrameData(source))
            return false;
        InterfacePtr<IPMUnknown> target(fTargets.GetRef(0), PMIID(IID_IGRAPHICFRAMEDATA));
        return frames->IsTextFrameData(target) != kFalse;
    }
    // The object reset also sets opacity to 100 and the reset-others flag, while the drop shadow
    // and feather resets set only mode and scope; the command covers all targets.
    void Reset(uint32 cls, uint32 dataIID, bool object)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(cls)));
        InterfacePtr<ITransparencyResetData> data(cmd, PMIID(dataIID));
        if (!cmd || !data)
            return void(fError = kFailure);
        if (object) {
            data->SetOpacity(100.0);
            data->SetMode(0);
            data->SetScope(1);
            data->SetResetOthers(1);
        } else {
            data->SetMode(0);
            data->SetScope(1);
        }
        cmd->SetItemList(fTargets);
        fError = CmdUtils::ProcessCommand(cmd);
    }

    // Group 9: gradients, placed on the first target's bounds.
    void Gradients()
    {
        const bool stroke = Has(Code::kStrokeGradient), fill = Has(Code::kFillGradient);
        // Returns early only when neither gradient code is present.
        if (!stroke && !fill)
            return;
        // The gradient swatch is applied only when the source's rendering class is a gradient, but
        // the placement below runs whenever the matching code is present.
        if (fill && fFillClass == ClassID(kGradientBoss))
            GradientObject(GAT::kFillRendering, kGraphicStyleFillRenderingAttrBoss);
        if (fError == kSuccess && stroke && fStrokeClass == ClassID(kGradientBoss))
            GradientObject(GAT::kStrokeRendering, kGraphicStyleStrokeRenderingAttrBoss);
        if (fError != kSuccess || fTargets.IsEmpty())
            return;
        // Bounds come from the source and the first target only, and that one mapping is given to
        // all targets.
        InterfacePtr<IGeometry> s(fSource, PMIID(IID_IGEOMETRY));
        InterfacePtr<IGeometry> t(fTargets.GetRef(0), PMIID(IID_IGEOMETRY));
        const PMRect sb = s ? s->GetPathBoundingBox() : PMRect(), tb = t ? t->GetPathBoundingBox() : PMRect();
        // Fill placement uses the classes for kFalse and stroke placement the classes for kTrue.
        if (fill)
            Placement(GAT::GradientPlacementClasses(kFalse), sb, tb);
        if (fError == kSuccess && stroke)
            Placement(GAT::GradientPlacementClasses(kTrue), sb, tb);
    }
    void GradientObject(uint32 renderingClass, uint32 attrClass)
    {
        // The swatch UID is read as an int32 and cast to an unsigned UID.
        int32 uid = 0;
        if (fAttrs->GetSwatchUID(ClassID(renderingClass), &uid, fStyle) != kSuccess)
            return;
        Process(fAttrCmds->CreateRenderingObjectCommand(ClassID(attrClass), ClassID(kGradientBoss),
                                                        UID(static_cast<uint32>(uid)), &fTargets, kTrue, kTrue));
    }
    static bool Degenerate(const PMRect& s)
    {
        // Placement divides by the source's width and height, so a zero-sized source skips the
        // scaled values.
        return std::fabs(s.Width()) < kTolerance || std::fabs(s.Height()) < kTolerance;
    }
    void Placement(const std::vector<ClassID>& classes, const PMRect& s, const PMRect& t)
    {
        PMReal x = 0, y = 0;
        // The start point keeps its relative position inside the box. Example: source left 0 and
        // width 100, x = 25; target left 200 and width 50 give mx = 25/100·50 + 200 = 212.5.
        if (fAttrs->GetPoint(classes[0], &x, &y, fStyle) == kSuccess && !Degenerate(s)) {
            const PMReal mx = (x - s.left) / s.Width() * t.Width() + t.left;
            const PMReal my = (y - s.top) / s.Height() * t.Height() + t.top;
            Process(fAttrs->CreatePointCommand(classes[0], mx, my, &fTargets, 1, kTrue));
        }
        if (fError != kSuccess)
            return;
        PMReal length = 0, angle = 0;
        if (fAttrs->GetReal(classes[1], &length, fStyle) == kSuccess &&
            fAttrs->GetReal(classes[2], &angle, fStyle) == kSuccess && !Degenerate(s)) {
            const PMReal a = angle * kPi / 180;
            const PMReal cx = std::cos(a) * t.Width() / s.Width() * length;
            const PMReal cy = std::sin(a) * t.Height() / s.Height() * length;
            Process(fAttrs->CreateRealCommand(classes[1], std::sqrt(cx * cx + cy * cy), &fTargets, 1, kTrue));
        }
        // Classes from index 2 on are passed unchanged, starting with the angle class read above.
        for (size_t k = 2; k < classes.size() && fError == kSuccess; ++k)
            PassValue(classes[k], 0, kFalse);
    }

    // Group 10: the attributes passed on every run.
    void Unconditional()
    {
        // Runs on every pass, with no attribute code check, as long as no earlier group failed.
        PassValue(ClassID(GAT::kStrokeScalesWithItem));
        if (fError != kSuccess)
            return;
        // The dash pattern is passed as a whole attribute, and only when the descriptor holds one.
        InterfacePtr<IPMUnknown> dashes(fStyle->QueryAttribute(ClassID(kGraphicStyleDashPatternAttrBoss),
                                                               PMIID(IID_IGRAPHICATTRVALUE)));
        if (dashes)
            Process(fAttrCmds->CreateApplyAttributeCommand(dashes, &fTargets, 1, kTrue));
    }

    // Group 11: frame fitting.
    void Fitting()
    {
        InterfacePtr<IFrameFittingUtils> fitting(UtilsBoss::QueryUtils<IFrameFittingUtils>());
        if (!fitting)
            return;
        int32 kind = 0, alignment = 0;
        FrameFittingCrop crop;
        bool16 autoFit = kFalse;
        // Fitting options are read from the source alone and applied to all targets.
        fitting->GetFittingOptions(UIDList(fSource), &kind, &crop, &alignment, &autoFit);
        fError = fitting->ApplyFittingOptions(fTargets, kind, crop, alignment, autoFit, kTrue);
    }

    // Group 12: shape, size, rotation and shear about the layout's reference point.
    void Transform()
    {
        InterfacePtr<ITransformUtils> tu(UtilsBoss::QueryUtils<ITransformUtils>());
        InterfacePtr<IReferencePointUtils> points(UtilsBoss::QueryUtils<IReferencePointUtils>());
        if (!tu || !points || fTargets.IsEmpty())
            return;
        // One reference position, taken from the front layout document's selection, is used for
        // both the source point and the first target's point.
        const int32 position = ReferencePosition();
        const PMPoint pt = points->GetReferencePoint(First(), position);
        const PMPoint ps = points->GetReferencePoint(UIDList(fSource), position);
        const bool geometry = Has(Code::kGeometry), matchSize = Has(Code::kMatchSize);
        // With geometry set, non-zero rotations and shears are first zeroed, then geometry or size
        // is matched, then the saved angles are put back. Example: a target at 30° and a source at
        // 0° gives target to 0°, match, target back to 30°; the source is skipped because its
        // angle is 0.
        if (geometry || matchSize) {
            const PMReal rs = Angle(tu, UIDList(fSource), true), rt = Angle(tu, fTargets, true);
            const PMReal ss = Angle(tu, UIDList(fSource), false), st = Angle(tu, fTargets, false);
            ErrorCode result = kSuccess;
            if (geometry)
                result = Angles(tu, {{UIDList(fSource), 0, true, ps, rs}, {UIDList(fSource), 0, false, ps, ss},
                                     {fTargets, 0, true, pt, rt}, {fTargets, 0, false, pt, st}});
            if (result == kSuccess) {
                result = fUtils->MatchTargetGeometry(fSource, fTargets, geometry, matchSize);
                if (geometry && result == kSuccess)
                    result = Angles(tu, {{UIDList(fSource), rs, true, ps, rs}, {UIDList(fSource), ss, false, ps, ss},
                                         {fTargets, rt, true, pt, rt}, {fTargets, st, false, pt, st}});
            }
            if ((fError = result) != kSuccess)
                return;
        }
        // Rotation is set absolutely on all targets to the source's angle about the first target's
        // point. For example, a source at 15° leaves every target at 15°.
        if (Has(Code::kRotate) &&
            (fError = SetAngle(tu, fTargets, Angle(tu, UIDList(fSource), true), true, pt)) != kSuccess)
            return;
        if (Has(Code::kShear))
            fError = SetAngle(tu, fTargets, Angle(tu, UIDList(fSource), false), false, pt);
    }
    // One angle change: the items, the angle to set, rotation or shear, the pivot, and the current
    // angle that decides whether the step runs.
    struct AngleStep
    {
        UIDList items;
        PMReal angle;
        bool rotation;
        PMPoint about;
        PMReal current;
    };
    /// Sets angles in order, each only when the item's current angle is not 0; the first error stops.
    static ErrorCode Angles(ITransformUtils* tu, std::initializer_list<AngleStep> steps)
    {
        // Steps whose current angle is zero within tolerance are skipped, and the first non-zero
        // ErrorCode is returned.
        for (const AngleStep& s : steps)
            if (std::fabs(s.current) >= kTolerance)
                if (const ErrorCode e = SetAngle(tu, s.items, s.angle, s.rotation, s.about))
                    return e;
        return kSuccess;
    }
    static PMReal Angle(ITransformUtils* tu, const UIDList& items, bool rotation)
    {
        K2Vector<PMReal> angles;
        if (rotation)
            tu->GetRotationAngles(items, angles);
        else
            tu->GetShearAngles(items, angles);
        // Only the first item's angle is used; an empty result counts as 0.
        return angles.empty() ? 0 : angles[0];
    }
    static ErrorCode SetAngle(ITransformUtils* tu, const UIDList& items, PMReal angle, bool rotation, const PMPoint& about)
    {
        // The negated angle goes into the matrix, applied in absolute mode with a mask limited to
        // rotation or shear, and run as a command.
        ITransformUtils::Params params;
        params.referencePoint = about;
        ITransformUtils::Value value;
        if (rotation)
            value.matrix.Rotate(-angle);
        else
            value.matrix.SkewHorizontal(-angle);
        value.mode = ITransformUtils::kAbsolute;
        value.mask = rotation ? ITransformUtils::kSetRotation : ITransformUtils::kSetShear;
        return tu->TransformItems(items, ITransformUtils::CoordinateSpace(), params, value, ITransformUtils::kAsCommand);
    }
    static int32 ReferencePosition()
    {
        InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
        InterfacePtr<IDocument> front(views ? views->QueryFrontLayoutDocument() : nullptr);
        InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
        // Without a front layout document, selection utilities or reference point suite, position
        // 0 is used.
        if (!front || !selection)
            return 0;
        InterfacePtr<IReferencePointSuite> suite(selection->QuerySuite<IReferencePointSuite>());
        return suite ? suite->GetPosition(0) : 0;
    }

    // Group 14: object constraints, first target only.
    void Constraints()
    {
        InterfacePtr<IObjectConstraintUtils> constraints(UtilsBoss::QueryUtils<IObjectConstraintUtils>());
        if (!constraints || fTargets.IsEmpty())
            return;
        K2Vector<int32> list;
        constraints->GetConstraints(fSource, list);
        // Constraints are read from the source and set on the first target only.
        constraints->SetConstraints(list, First());
    }

    // Group 15: export options, first target only.
    void ExportOptions()
    {
        if (fTargets.IsEmpty())
            return;
        InterfacePtr<IExportOptions> from(fSource, PMIID(IID_IEXPORTOPTIONS));
        InterfacePtr<IExportOptions> to(fTargets.GetRef(0), PMIID(IID_IEXPORTOPTIONS));
        if (!from || !to)
            return;
        using O = IExportOptions;
        // Copies every setting whose value lies numerically between first and last, inclusive.
        auto copy = [&](O::Setting first, O::Setting last) {
            for (int32 s = first; s <= last; ++s)
                to->Set(O::Setting(s), from->Get(O::Setting(s)));
        };
        if (Has(Code::kAltText))
            copy(O::kAltTextSource, O::kAltText);
        if (Has(Code::kTaggedPDF))
            copy(O::kPDFTagType, O::kActualText);
        if (Has(Code::kEPUBAndHTML))
            copy(O::kEpubUseCustomSize, O::kEpubInterlace);
    }

    IQvStylingUtils* fUtils;
    // A reference: in DoPass it points at a local vector that lives through Run.
    const K2Vector<int32>& fCodes;
    const UIDRef fSource;
    const UIDList& fTargets;
    // The result shared by all groups; Run and Steps test it before going on.
    ErrorCode fError = kSuccess;
    InterfacePtr<GraphicStyleDescriptor> fStyle;
    InterfacePtr<IGraphicStyleLookup> fLookup;
    InterfacePtr<IGraphicAttributeUtils> fAttrs;
    InterfacePtr<IGraphicAttrCmdUtils> fAttrCmds;
    // Set in TakeDescriptor; no group that reads it runs before then.
    ClassID fStrokeClass;
    ClassID fFillClass;
};

} // namespace

/// Passes the object-level styling of a source graphic frame to target frames, group by group.
class PassSplineItemStyleCmd : public PassStyleCmd
{
public:
    // Gives the base command its name string.
    explicit PassSplineItemStyleCmd(IPMUnknown* boss) : PassStyleCmd(boss, "kPassSplineItemStyleCmd") {}
    ~PassSplineItemStyleCmd() override = default;

protected:
    void DoPass() override
    {
        InterfacePtr<IQvStylingUtils> utils(QueryStylingUtils());
        const K2Vector<int32> codes = PassCodes();
        // The temporary SplinePass lives until the end of this statement, so its references to
        // codes and fItemList stay valid through Run; a CQvException from Run propagates out of
        // DoPass.
        SplinePass(utils, codes, PassSource(), fItemList).Run();
    }
};

// Registers the class as the implementation for kPassSplineItemStyleCmdImpl.
CREATE_PMINTERFACE(PassSplineItemStyleCmd, kPassSplineItemStyleCmdImpl);
