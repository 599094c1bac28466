/*
 * Stores paragraph, character, table and cell styles in a database and reaches them through a
 * style table, which is kept on a document's workspace. It also registers their boss classes,
 * persistence, three commands and a copy rule at host start. Each style object holds a name, a
 * parent and its own cloned attributes. The table lists style UIDs per kind, and the first UID of
 * a kind is that kind's default. Creating a style makes the kind's default first if the kind has
 * none; editing refuses a parent that would close a cycle. Applying a style hands the range to
 * TextStory::ApplyStyle, and the TextStyleUtils functions wrap these commands, resolve inherited
 * attributes and stream attribute lists.
 */
#include "BossObject.h"
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IPMStream.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "ObjectCopier.h"
#include "PersistUtils.h"
#include "TextStory.h"
#include "TextStyleUtils.h"

#include <algorithm>
#include <set>

namespace {

// Kinds are used as the integers 0 to kStyleKinds-1, both to index fStyles and the default names
// and to loop over StyleClass.
constexpr int32 kStyleKinds = 4;

// Clones each attribute boss so that the result shares no boss with the given list. An attribute
// that fails to clone is dropped.
AttributeBossList CopyAttributes(const AttributeBossList& attrs)
{
    AttributeBossList copies;
    for (int32 i = 0; i < attrs.CountBosses(); ++i) {
        InterfacePtr<IPMUnknown> attr(attrs.QueryBossN(i, PMIID(IID_IBOSSOBJECT)));
        InterfacePtr<IPMUnknown> copy(PersistUtils::CloneBoss(attr, PMIID(IID_IBOSSOBJECT)));
        if (copy)
            copies.ApplyAttribute(copy);
    }
    return copies;
}

// ---- Style objects and the style table

class StyleInfo : public CPMUnknown<IStyleInfo>
{
public:
    explicit StyleInfo(IPMUnknown* boss) : CPMUnknown<IStyleInfo>(boss) {}

    // The kind is derived from the object's boss class, and an unknown class falls back to
    // kParagraphStyle.
    StyleKind GetKind() const override
    {
        const BossObject* boss = BossObject::FromInterface(this);
        const ClassID cls = boss ? boss->GetClass() : kInvalidClass;
        for (int32 k = 0; k < kStyleKinds; ++k)
            if (TextStyleUtils::StyleClass(StyleKind(k)) == cls)
                return StyleKind(k);
        return kParagraphStyle;
    }
    PMString GetName() const override { return fName; }
    void SetName(const PMString& name) override
    {
        PreDirty();
        fName = name;
    }
    UID GetBasedOn() const override { return fBasedOn; }
    // Dirties only on a real change, whereas SetName and SetAttributes dirty on every call.
    void SetBasedOn(UID parent) override
    {
        if (parent != fBasedOn) {
            PreDirty();
            fBasedOn = parent;
        }
    }
    AttributeBossList GetAttributes() const override { return fAttrs; }
    // Stores clones, so later changes to the caller's attribute bosses do not reach the style.
    void SetAttributes(const AttributeBossList& attrs) override
    {
        PreDirty();
        fAttrs = CopyAttributes(attrs);
    }
    // Stream order: name, then parent, then attributes. The parent goes through XferReference so
    // that the stream can remap the UID.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        fName.ReadWrite(s);
        uint32 parent = fBasedOn.Get();
        s->XferReference(parent);
        fBasedOn = UID(parent);
        TextStyleUtils::XferAttributeBossList(s, fAttrs);
    }

private:
    PMString fName;
    UID fBasedOn;
    AttributeBossList fAttrs;
};

// Holds, per kind, the style UIDs in the order they were added. GetDefaultStyle treats the first
// one as the kind's default.
class StyleTable : public CPMUnknown<IStyleTable>
{
public:
    explicit StyleTable(IPMUnknown* boss) : CPMUnknown<IStyleTable>(boss) {}

    UID GetDefaultStyle(StyleKind kind) const override
    {
        const std::vector<uint32>* styles = Styles(kind);
        return styles && !styles->empty() ? UID(styles->front()) : kInvalidUID;
    }
    int32 CountStyles(StyleKind kind) const override
    {
        const std::vector<uint32>* styles = Styles(kind);
        return styles ? static_cast<int32>(styles->size()) : 0;
    }
    UID GetNthStyle(StyleKind kind, int32 n) const override
    {
        return n >= 0 && n < CountStyles(kind) ? UID((*Styles(kind))[static_cast<size_t>(n)]) : kInvalidUID;
    }
    // Searches linearly for an exact name. Styles whose IStyleInfo cannot be instantiated are
    // skipped.
    UID FindByName(StyleKind kind, const PMString& name) const override
    {
        IDataBase* db = ::GetDataBase(this);
        for (int32 n = 0; n < CountStyles(kind); ++n) {
            InterfacePtr<IStyleInfo> style(db, GetNthStyle(kind, n), PMIID(IID_ISTYLEINFO));
            if (style && style->GetName() == name)
                return GetNthStyle(kind, n);
        }
        return kInvalidUID;
    }
    // Ignores kinds out of range and invalid UIDs. Duplicates are not checked here; CreateStyleCmd
    // checks the name before adding.
    void AddStyle(StyleKind kind, UID style) override
    {
        if (!Styles(kind) || !style.IsValid())
            return;
        PreDirty();
        fStyles[kind].push_back(style.Get());
    }
    // For each kind in turn, writes or reads the count and then each UID. When reading, the count
    // is clamped to [0, 2^20] before the vector is sized, and the entries are then read in place.
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        for (std::vector<uint32>& styles : fStyles) {
            int32 n = static_cast<int32>(styles.size());
            s->XferInt32(n);
            if (s->IsReading())
                styles.assign(static_cast<size_t>(std::max(0, std::min(n, 1 << 20))), 0);
            for (uint32& uid : styles)
                s->XferOwnedReference(uid);
        }
    }

private:
    // Null for a kind outside 0 to kStyleKinds-1; the public methods treat that as a kind with no
    // styles.
    const std::vector<uint32>* Styles(StyleKind kind) const
    {
        return kind >= 0 && kind < kStyleKinds ? &fStyles[kind] : nullptr;
    }

    std::vector<uint32> fStyles[kStyleKinds];
};

// ---- Commands

/// Makes a style (kCreateStyleCmdBoss); the new UID goes to the boss's IUIDData.
class CreateStyleCmd : public Command
{
public:
    explicit CreateStyleCmd(IPMUnknown* boss) : Command(boss) {}
    // Only stores the arguments. All checks happen in Do.
    void Set(IDataBase* db, StyleKind kind, const PMString& name, UID basedOn, const AttributeBossList& attrs)
    {
        fDataBase = db;
        fKind = kind;
        fName = name;
        fBasedOn = basedOn;
        fAttrs = attrs;
    }

protected:
    void SetUpTarget() override { SetTarget(fDataBase); }
    // Fails with kStyleError before making anything in three cases: the name is empty, the name is
    // taken within the kind, or a given parent is not a style of the same kind.
    void Do() override
    {
        InterfacePtr<IStyleTable> table(TextStyleUtils::QueryStyleTable(fDataBase));
        StyleKind parentKind = fKind;
        if (!table || fName.IsEmpty() || table->FindByName(fKind, fName).IsValid() ||
            (fBasedOn.IsValid() && (!TextStyleUtils::GetStyleKind(fDataBase, fBasedOn, &parentKind) || parentKind != fKind))) {
            ErrorUtils::PMSetGlobalErrorCode(kStyleError);
            return;
        }
        // A kind with no styles first gets its default, under a fixed name and with no parent.
        // That default then becomes the parent of a new style given none. If making the default
        // fails, the command stops with the error Make set.
        if (!table->GetDefaultStyle(fKind).IsValid()) {
            static const char* const kDefaultNames[kStyleKinds] = {"[Basic Paragraph]", "[None]", "[Basic Table]",
                                                                    "[None]"};
            if (!Make(table, PMString(kDefaultNames[fKind]), kInvalidUID, AttributeBossList()).IsValid())
                return;
        }
        const UID uid = Make(table, fName, fBasedOn.IsValid() ? fBasedOn : table->GetDefaultStyle(fKind), fAttrs);
        InterfacePtr<IUIDData> result(this, PMIID(IID_IUIDDATA));
        if (uid.IsValid() && result)
            result->Set(fDataBase, uid);
    }

private:
    // Allocates a UID of the kind's boss class, sets its name, parent and attributes, and only
    // then appends it to the table. If the new UID has no IStyleInfo, kFailure is set and nothing
    // is added.
    UID Make(IStyleTable* table, const PMString& name, UID parent, const AttributeBossList& attrs)
    {
        const UID uid = fDataBase->NewUID(TextStyleUtils::StyleClass(fKind));
        InterfacePtr<IStyleInfo> style(fDataBase, uid, PMIID(IID_ISTYLEINFO));
        if (!style) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return kInvalidUID;
        }
        style->SetName(name);
        style->SetBasedOn(parent);
        style->SetAttributes(attrs);
        table->AddStyle(fKind, uid);
        return uid;
    }

    IDataBase* fDataBase = nullptr;
    StyleKind fKind = kParagraphStyle;
    PMString fName;
    UID fBasedOn;
    AttributeBossList fAttrs;
};

/// Gives a style a parent and its own attributes (kEditStyleCmdBoss; the style is the item).
class EditStyleCmd : public Command
{
public:
    explicit EditStyleCmd(IPMUnknown* boss) : Command(boss) {}
    void Set(UID basedOn, const AttributeBossList& attrs)
    {
        fBasedOn = basedOn;
        fAttrs = attrs;
    }

protected:
    // Walks the proposed parent chain with the edited style already marked as seen. Reaching a
    // non-style, a different kind, the style itself or any repeat fails with kStyleError before
    // anything changes. For example, making A based on B when B is based on A: seen is {A}, B is
    // inserted, then B's parent A is already seen, so the edit fails.
    void Do() override
    {
        IDataBase* db = fItemList.GetDataBase();
        InterfacePtr<IStyleInfo> style(fItemList.GetRef(0), PMIID(IID_ISTYLEINFO));
        if (!style) {
            ErrorUtils::PMSetGlobalErrorCode(kStyleError);
            return;
        }
        // The parent must be of the same kind and must not lead back to the style.
        std::set<uint32> seen{fItemList.GetRef(0).GetUID().Get()};
        for (UID at = fBasedOn; at.IsValid(); ) {
            InterfacePtr<IStyleInfo> parent(db, at, PMIID(IID_ISTYLEINFO));
            if (!parent || parent->GetKind() != style->GetKind() || !seen.insert(at.Get()).second) {
                ErrorUtils::PMSetGlobalErrorCode(kStyleError);
                return;
            }
            at = parent->GetBasedOn();
        }
        // The chain was fully checked above, so the parent and attributes are set together or not
        // at all.
        style->SetBasedOn(fBasedOn);
        style->SetAttributes(fAttrs);
    }

private:
    UID fBasedOn;
    AttributeBossList fAttrs;
};

/// Applies a paragraph or character style to a range of a story (kApplyStyleCmdBoss).
class ApplyStyleCmd : public Command
{
public:
    explicit ApplyStyleCmd(IPMUnknown* boss) : Command(boss) {}
    void Set(int32 start, int32 length, UID style, ClassID strand, bool clearConflicting, bool clearAll,
             bool keepCharStyles)
    {
        fStart = start;
        fLength = length;
        fStyle = style;
        fStrand = strand;
        fClearConflicting = clearConflicting;
        fClearAll = clearAll;
        fKeepCharStyles = keepCharStyles;
    }

protected:
    // Fails with kFailure unless the item is a TextStory and the strand is the paragraph or
    // character strand. A given style must be of the matching kind, or the command fails with
    // kStyleError.
    void Do() override
    {
        InterfacePtr<ITextModel> model(fItemList.GetRef(0), PMIID(IID_ITEXTMODEL));
        TextStory* story = dynamic_cast<TextStory*>(model.get());
        IDataBase* db = fItemList.GetDataBase();
        const bool para = fStrand == ClassID(kParaAttrStrandBoss);
        if (!story || (!para && fStrand != ClassID(kCharAttrStrandBoss))) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        const StyleKind wanted = para ? kParagraphStyle : kCharacterStyle;
        StyleKind kind = wanted;
        if (fStyle.IsValid() && (!TextStyleUtils::GetStyleKind(db, fStyle, &kind) || kind != wanted)) {
            ErrorUtils::PMSetGlobalErrorCode(kStyleError);
            return;
        }
        // Runs of the default style keep no UID, so that they merge with unstyled text.
        InterfacePtr<IStyleTable> table(TextStyleUtils::QueryStyleTable(db));
        // A requested kInvalidUID is also stored as kInvalidUID; only a style equal to the table's
        // default is turned into it.
        const UID stored = table && fStyle == table->GetDefaultStyle(wanted) ? kInvalidUID : fStyle;
        K2Vector<ClassID> conflicting;
        // The classes the style sets, resolved through its parents, become the overrides to
        // remove. For kInvalidUID the resolved list is empty, so nothing is cleared.
        if (fClearConflicting) {
            const AttributeBossList set = TextStyleUtils::GetResolvedAttributes(db, fStyle);
            for (int32 i = 0; i < set.CountBosses(); ++i)
                conflicting.push_back(set.GetClassN(i));
        }
        ErrorCode error = story->ApplyStyle(fStrand, fStart, fLength, stored, conflicting, fClearAll);
        // After a paragraph style, unless keepCharStyles is set, the character strand over every
        // paragraph touched is reset to the root style with all overrides cleared. For example,
        // with start 12 and length 5 over paragraphs reported as [10,15) and [15,30): ps comes
        // from position 12 and is 10, pe comes from position 16 and is 30, so [10,30) is cleared.
        if (!error && para && !fKeepCharStyles) {
            int32 ps = 0, pe = 0;
            story->GetParagraph(fStart, &ps, nullptr);
            story->GetParagraph(fLength > 0 ? fStart + fLength - 1 : fStart, nullptr, &pe);
            error = story->ApplyStyle(ClassID(kCharAttrStrandBoss), ps, pe - ps, kInvalidUID, {}, true);
        }
        // A failing paragraph apply skips the character reset. Only the error of the last step
        // that ran is reported.
        if (error)
            ErrorUtils::PMSetGlobalErrorCode(error);
    }

private:
    int32 fStart = 0;
    int32 fLength = 0;
    UID fStyle;
    ClassID fStrand;
    bool fClearConflicting = false;
    bool fClearAll = false;
    bool fKeepCharStyles = true;
};

/// The copy rule of styles: a reference to a style names the target's style of the same kind and name; a
/// missing one is made, with the styles it is based on. The default style of a kind stands for the
/// target's default. A target without styles drops the reference (its text shows its defaults).
UID CopyStyle(ObjectCopier& copier, UID source, bool16)
{
    IDataBase* from = copier.GetSource();
    IDataBase* to = copier.GetTarget();
    // Within one database the reference is kept as it is.
    if (from == to)
        return source;
    InterfacePtr<IStyleInfo> style(from, source, PMIID(IID_ISTYLEINFO));
    InterfacePtr<IStyleTable> target(TextStyleUtils::QueryStyleTable(to));
    if (!style || !target)
        return kInvalidUID;
    const StyleKind kind = style->GetKind();
    InterfacePtr<IStyleTable> origin(TextStyleUtils::QueryStyleTable(from));
    const UID sourceDefault = origin ? origin->GetDefaultStyle(kind) : kInvalidUID;
    // The source's default maps to the target's default, whatever their names, as long as the
    // target has one.
    if (source == sourceDefault && target->GetDefaultStyle(kind).IsValid())
        return target->GetDefaultStyle(kind);
    const UID same = target->FindByName(kind, style->GetName());
    if (same.IsValid())
        return same;
    // The kind's default comes first, so that a style made here does not become the target's default.
    if (!target->GetDefaultStyle(kind).IsValid() && sourceDefault.IsValid() && sourceDefault != source)
        copier.Map(sourceDefault);
    // The copy is listed in the target table here. A failed copy returns kInvalidUID and adds
    // nothing.
    const UID copy = copier.Copy(source);
    if (copy.IsValid())
        target->AddStyle(kind, copy);
    return copy;
}

// Installs CopyStyle as the copy rule for every style class and registers the persistent style and
// table implementations and the three commands. It then defines the boss classes, giving the
// create command an IUIDData for its result, and adds the style table to the document workspace.
void AtHostStart()
{
    using namespace HostFactories;
    for (int32 k = 0; k < kStyleKinds; ++k)
        ObjectCopier::SetRule(TextStyleUtils::StyleClass(StyleKind(k)), &CopyStyle);
    RegisterPersistent<StyleInfo>(kStyleInfoImpl);
    RegisterPersistent<StyleTable>(kStyleTableImpl);
    Register<CreateStyleCmd>(kCreateStyleCmdImpl);
    Register<EditStyleCmd>(kEditStyleCmdImpl);
    Register<ApplyStyleCmd>(kApplyStyleCmdImpl);
    DefineClass(kParaStyleBoss, "kParaStyleBoss", {{IID_ISTYLEINFO, kStyleInfoImpl}});
    DefineClass(kCharStyleBoss, "kCharStyleBoss", {{IID_ISTYLEINFO, kStyleInfoImpl}});
    DefineClass(kTableStyleBoss, "kTableStyleBoss", {{IID_ISTYLEINFO, kStyleInfoImpl}});
    DefineClass(kCellStyleBoss, "kCellStyleBoss", {{IID_ISTYLEINFO, kStyleInfoImpl}});
    DefineClass(kCreateStyleCmdBoss, "kCreateStyleCmdBoss",
                {{IID_ICOMMAND, kCreateStyleCmdImpl}, {IID_IUIDDATA, kUIDDataImpl}});
    DefineClass(kEditStyleCmdBoss, "kEditStyleCmdBoss", {{IID_ICOMMAND, kEditStyleCmdImpl}});
    DefineClass(kApplyStyleCmdBoss, "kApplyStyleCmdBoss", {{IID_ICOMMAND, kApplyStyleCmdImpl}});
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kDocWorkSpaceBoss), PMIID(IID_ISTYLETABLE),
                                                ImplementationID(kStyleTableImpl));
}

const bool gHooked = HostStartHooks::Add(&AtHostStart);

// Creates a command boss and casts it to the expected implementation. If the boss has another
// implementation it is released and both results are null, so callers call Set only on a command
// they hold.
template <class Cmd>
Cmd* NewCommand(uint32 cls, ICommand** out)
{
    *out = CmdUtils::CreateCommand(ClassID(cls));
    Cmd* cmd = dynamic_cast<Cmd*>(*out);
    if (!cmd && *out) {
        (*out)->Release();
        *out = nullptr;
    }
    return cmd;
}

} // namespace

namespace TextStyleUtils {

// A document's table lives on its workspace, and any other database is asked at its root. The
// result carries one reference.
IStyleTable* QueryStyleTable(IDataBase* db)
{
    if (!db)
        return nullptr;
    InterfacePtr<IDocument> doc(db, db->GetRootUID(), PMIID(IID_IDOCUMENT));
    if (!doc)
        return static_cast<IStyleTable*>(db->Instantiate(db->GetRootUID(), PMIID(IID_ISTYLETABLE)));
    return static_cast<IStyleTable*>(doc->GetDocWorkSpace().Instantiate(PMIID(IID_ISTYLETABLE)));
}

ClassID StyleClass(StyleKind kind)
{
    switch (kind) {
    case kParagraphStyle: return ClassID(kParaStyleBoss);
    case kCharacterStyle: return ClassID(kCharStyleBoss);
    case kTableStyle: return ClassID(kTableStyleBoss);
    case kCellStyle: return ClassID(kCellStyleBoss);
    }
    return kInvalidClass;
}

// Reads the kind from the UID's class in the database without instantiating the style. kind is
// left untouched when the result is false.
bool16 GetStyleKind(IDataBase* db, UID style, StyleKind* kind)
{
    if (!db || !style.IsValid() || !db->IsValidUID(style))
        return kFalse;
    const ClassID cls = db->GetClass(style);
    for (int32 k = 0; k < kStyleKinds; ++k)
        if (StyleClass(StyleKind(k)) == cls) {
            if (kind)
                *kind = StyleKind(k);
            return kTrue;
        }
    return kFalse;
}

// Collects attribute lists from the style up through its parents, stopping at an invalid UID, a
// missing info or a repeat. It then applies them root first, so nearer styles override. For
// example, with C based on B based on A, the chain is [C, B, A] and it is applied A, then B, then
// C.
AttributeBossList GetResolvedAttributes(IDataBase* db, UID style)
{
    std::vector<AttributeBossList> chain;
    std::set<uint32> seen;
    for (UID at = style; at.IsValid() && seen.insert(at.Get()).second;) {
        InterfacePtr<IStyleInfo> info(db, at, PMIID(IID_ISTYLEINFO));
        if (!info)
            break;
        chain.push_back(info->GetAttributes());
        at = info->GetBasedOn();
    }
    AttributeBossList resolved;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        resolved.ApplyAttributes(*it);
    return resolved;
}

// A given style wins. Otherwise the result is the table's default for the kind, or kInvalidUID
// when there is no table.
UID EffectiveStyle(IDataBase* db, StyleKind kind, UID style)
{
    if (style.IsValid())
        return style;
    InterfacePtr<IStyleTable> table(QueryStyleTable(db));
    return table ? table->GetDefaultStyle(kind) : kInvalidUID;
}

// Null for no database or an unknown kind. Otherwise the caller owns the returned reference, which
// is itself null if the boss is not a CreateStyleCmd.
ICommand* CreateStyleCmd(IDataBase* db, StyleKind kind, const PMString& name, UID basedOn,
                         const AttributeBossList& attrs)
{
    if (!db || !StyleClass(kind).IsValid())
        return nullptr;
    ICommand* out = nullptr;
    if (::CreateStyleCmd* cmd = NewCommand<::CreateStyleCmd>(kCreateStyleCmdBoss, &out))
        cmd->Set(db, kind, name, basedOn, attrs);
    return out;
}

// Processes the command at once. The UID comes from the command's IUIDData, which Do fills only
// when the style was made.
UID CreateStyle(IDataBase* db, StyleKind kind, const PMString& name, UID basedOn, const AttributeBossList& attrs)
{
    InterfacePtr<ICommand> cmd(CreateStyleCmd(db, kind, name, basedOn, attrs));
    if (!cmd || CmdUtils::ProcessCommand(cmd) != kSuccess)
        return kInvalidUID;
    InterfacePtr<IUIDData> result(cmd, PMIID(IID_IUIDDATA));
    return result ? result->GetItem() : kInvalidUID;
}

ICommand* EditStyleCmd(const UIDRef& style, UID basedOn, const AttributeBossList& attrs)
{
    ICommand* out = nullptr;
    if (::EditStyleCmd* cmd = NewCommand<::EditStyleCmd>(kEditStyleCmdBoss, &out)) {
        cmd->SetItemList(UIDList(style));
        cmd->Set(basedOn, attrs);
    }
    return out;
}

ICommand* ApplyStyleCmd(ITextModel* model, int32 start, int32 length, UID style, ClassID strand,
                        bool16 clearConflicting, bool16 clearAll, bool16 keepCharStyles)
{
    if (!model)
        return nullptr;
    ICommand* out = nullptr;
    if (::ApplyStyleCmd* cmd = NewCommand<::ApplyStyleCmd>(kApplyStyleCmdBoss, &out)) {
        cmd->SetItemList(UIDList(::GetUIDRef(model)));
        cmd->Set(start, length, style, strand, clearConflicting != 0, clearAll != 0, keepCharStyles != 0);
    }
    return out;
}

// Stream format: the count, then for each attribute its class ID, a byte length and the bytes from
// PersistUtils::WriteBoss.
void XferAttributeBossList(IPMStream* s, AttributeBossList& list)
{
    int32 count = list.CountBosses();
    s->XferInt32(count);
    if (s->IsWriting()) {
        for (int32 k = 0; k < count; ++k) {
            uint32 cls = list.GetClassN(k).Get();
            InterfacePtr<IPMUnknown> attr(list.QueryBossN(k, PMIID(IID_IBOSSOBJECT)));
            std::vector<uint8> bytes = PersistUtils::WriteBoss(attr, s->GetReferenceMap());
            int32 len = static_cast<int32>(bytes.size());
            s->XferID(cls);
            s->XferInt32(len);
            if (len)
                s->XferByte(bytes.data(), static_cast<uint32>(len));
        }
        return;
    }
    // Reading replaces the list's overrides. It stops at a bad stream state, a length outside [0,
    // 2^28] or a short read, keeping the attributes read so far. An attribute whose class cannot
    // be created or whose bytes fail to read is skipped.
    list.ClearAllOverrides();
    for (int32 k = 0; k < count && s->GetStreamState() == IPMStream::kGood; ++k) {
        uint32 cls = 0;
        int32 len = 0;
        s->XferID(cls);
        s->XferInt32(len);
        if (len < 0 || len > (1 << 28))
            return;
        std::vector<uint8> bytes(static_cast<size_t>(len));
        if (len && s->XferByte(bytes.data(), static_cast<uint32>(len)) != static_cast<uint32>(len))
            return;
        InterfacePtr<IPMUnknown> attr(CreateObject(ClassID(cls), PMIID(IID_IBOSSOBJECT)));
        if (attr && PersistUtils::ReadBoss(attr, bytes, s->GetReferenceMap()))
            list.ApplyAttribute(attr);
    }
}

} // namespace TextStyleUtils
