/*
 * Implements the text story boss's interfaces other than the text model, along with the text
 * commands and the language objects, registers them at host start, and defines TextThread,
 * TextRange and the TextUtils functions. The strand, thread-owner, hierarchy and command-factory
 * objects keep no text of their own: each reaches the boss's TextStory through StoryOf and reads
 * its runs, threads or tables on every call. A command gets the story as its item list from
 * MakeCommand and its parameters through Set, then acts on that story in Do and reports a failure
 * through the global error code. The persistent objects call PreDirty before a real change and
 * transfer their fields in ReadWrite.
 */
#include "BossObject.h"
#include "CmdUtils.h"
#include "Command.h"
#include "ErrorUtils.h"
#include "Host.h"
#include "HostStartHooks.h"
#include "HostFactories.h"
#include "IBoolData.h"
#include "IAttributeStrand.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IItemLockData.h"
#include "ILanguage.h"
#include "IPMStream.h"
#include "IStoryList.h"
#include "ITextAttrUID.h"
#include "ITextAttrUtils.h"
#include "ITextModelCmds.h"
#include "ITextThreadHierarchy.h"
#include "ITextThreadOwner.h"
#include "InterfacePtr.h"
#include "ObjectCopier.h"
#include "PersistUtils.h"
#include "TextRange.h"
#include "TextStory.h"
#include "TextStyleUtils.h"
#include "TextThread.h"
#include "TextUtils.h"

#include <algorithm>

// ---- Text threads

void TextThread::Init(const UIDRef& story, uint32 owner, int32 key)
{
    // An owner of 0 stands for the story itself (see GetOwnerRef); FindThread matches threads by
    // owner and key.
    fStory = story;
    fOwner = owner;
    fKey = key;
}

bool TextThread::Locate(int32* start, int32* span) const
{
    InterfacePtr<ITextModel> model(fStory, PMIID(IID_ITEXTMODEL));
    TextStory* story = dynamic_cast<TextStory*>(model.get());
    if (!story)
        return false;
    // FindThread gives the thread's index in Threads(), or a negative value, and writes the
    // thread's first text index to start.
    const int32 at = story->FindThread(fOwner, fKey, start);
    if (at < 0)
        return false;
    *span = story->Threads()[static_cast<size_t>(at)].span;
    return true;
}

int32 TextThread::GetTextStart() const
{
    int32 start = 0, span = 0;
    // A missing thread reads as starting at 0, the same as a thread that really starts there.
    return Locate(&start, &span) ? start : 0;
}

int32 TextThread::GetTextSpan() const
{
    // The span alone: finding where the thread starts costs more than finding the thread.
    InterfacePtr<ITextModel> model(fStory, PMIID(IID_ITEXTMODEL));
    const TextStory* story = dynamic_cast<TextStory*>(model.get());
    const int32 at = story ? story->FindThread(fOwner, fKey, nullptr) : -1;
    return at < 0 ? 0 : story->Threads()[static_cast<size_t>(at)].span;
}

UIDRef TextThread::GetOwnerRef() const
{
    // A zero owner maps to the story's own UID, in the story's database.
    return UIDRef(fStory.GetDataBase(), fOwner == 0 ? fStory.GetUID() : UID(fOwner));
}

namespace {

TextStory* StoryOf(const IPMUnknown* face)
{
    InterfacePtr<ITextModel> model(face, PMIID(IID_ITEXTMODEL));
    return dynamic_cast<TextStory*>(model.get()); // the boss keeps it alive
}

// ---- Strands

template <uint32 kStrand>
class AttributeStrand : public CPMUnknown<IAttributeStrand>
{
public:
    // kStrand picks which of the story's run lists every method reads, so the character strand and
    // the paragraph strand share this code.
    explicit AttributeStrand(IPMUnknown* boss) : CPMUnknown<IAttributeStrand>(boss) {}

    AttributeBossList GetRunAttributes(int32 position, int32* countToRunEnd, int32* runStart) const override
    {
        const TextStory* story = StoryOf(this);
        int32 start = -1;
        const int32 at = story ? story->RunAt(ClassID(kStrand), position, &start) : -1;
        // Outside every run, or without a story: a count of 0, a start of -1 and an empty list.
        if (at < 0) {
            if (countToRunEnd)
                *countToRunEnd = 0;
            if (runStart)
                *runStart = -1;
            return AttributeBossList();
        }
        const TextRun& run = (*story->Runs(ClassID(kStrand)))[static_cast<size_t>(at)];
        if (countToRunEnd)
            *countToRunEnd = start + run.length - position;
        if (runStart)
            *runStart = start;
        return run.attrs;
    }
    UID GetStyleUID(int32 position, int32* countToRunEnd, int32* runStart) const override
    {
        int32 start = -1;
        // Reuses GetRunAttributes to fill the out-values and to learn whether position lies in any
        // run.
        GetRunAttributes(position, countToRunEnd, &start);
        if (runStart)
            *runStart = start;
        if (start < 0)
            return kInvalidUID;
        const TextStory* story = StoryOf(this);
        const TextRun& run = (*story->Runs(ClassID(kStrand)))[static_cast<size_t>(story->RunAt(ClassID(kStrand), position, nullptr))];
        // The run's style is resolved as a character or a paragraph style, chosen by the strand.
        return TextStyleUtils::EffectiveStyle(::GetDataBase(this),
                                              kStrand == kCharAttrStrandBoss ? kCharacterStyle : kParagraphStyle, run.style);
    }
    IPMUnknown* QueryAttributeAt(int32 position, ClassID attrClass, PMIID iid) const override
    {
        const TextStory* story = StoryOf(this);
        const int32 at = story ? story->RunAt(ClassID(kStrand), position, nullptr) : -1;
        return at < 0 ? nullptr : (*story->Runs(ClassID(kStrand)))[static_cast<size_t>(at)].attrs.QueryByClassID(attrClass, iid);
    }
    int32 CountRuns() const override
    {
        const TextStory* story = StoryOf(this);
        return story ? static_cast<int32>(story->Runs(ClassID(kStrand))->size()) : 0;
    }
    bool16 GetNthRun(int32 n, int32* start, int32* length) const override
    {
        const TextStory* story = StoryOf(this);
        if (!story || n < 0 || n >= CountRuns())
            return kFalse;
        int32 at = 0;
        const auto& runs = *story->Runs(ClassID(kStrand));
        // The runs lie back to back from index 0, so a run's start is the sum of the lengths
        // before it; e.g. lengths 4, 3, 5 give run 2 a start of 7 and a length of 5. The cost
        // grows with n.
        for (int32 i = 0; i < n; ++i)
            at += runs[static_cast<size_t>(i)].length;
        if (start)
            *start = at;
        if (length)
            *length = runs[static_cast<size_t>(n)].length;
        return kTrue;
    }
    ClassID GetStrandClass() const override { return ClassID(kStrand); }
};

typedef AttributeStrand<kCharAttrStrandBoss> CharAttrStrand;
typedef AttributeStrand<kParaAttrStrandBoss> ParaAttrStrand;

// ---- Thread owner and hierarchy of a story

class StoryThreadOwner : public CPMUnknown<ITextThreadOwner>
{
public:
    explicit StoryThreadOwner(IPMUnknown* boss) : CPMUnknown<ITextThreadOwner>(boss) {}
    ITextThread* QueryThread(int32 key) const override
    {
        const TextStory* story = StoryOf(this);
        // A story has only its own thread, key 0, whose owner is the story (owner 0).
        return story && key == 0 ? story->MakeThreadObject(0, 0) : nullptr;
    }
    K2Vector<int32> GetThreadKeys() const override { return K2Vector<int32>{0}; }
    UIDRef GetTextModelRef() const override { return ::GetUIDRef(this); }
};

class StoryThreadHierarchy : public CPMUnknown<ITextThreadHierarchy>
{
public:
    explicit StoryThreadHierarchy(IPMUnknown* boss) : CPMUnknown<ITextThreadHierarchy>(boss) {}
    UID GetNextOwner(UID current) const override
    {
        const TextStory* story = StoryOf(this);
        if (!story)
            return kInvalidUID;
        const auto& tables = story->Tables();
        // Owners go from the story to each of its tables in order; e.g. tables A, B give story to
        // A, A to B, and B to invalid. An unknown UID also ends the walk.
        if (current == ::GetUID(this))
            return tables.empty() ? kInvalidUID : UID(tables.front());
        auto it = std::find(tables.begin(), tables.end(), current.Get());
        return it == tables.end() || it + 1 == tables.end() ? kInvalidUID : UID(*(it + 1));
    }
    int32 CountTables() const override
    {
        const TextStory* story = StoryOf(this);
        return story ? static_cast<int32>(story->Tables().size()) : 0;
    }
    UID GetNthTable(int32 n) const override
    {
        const TextStory* story = StoryOf(this);
        return story && n >= 0 && n < CountTables() ? UID(story->Tables()[static_cast<size_t>(n)]) : kInvalidUID;
    }
};

// ---- Locks, languages, attribute UIDs

class ItemLockData : public CPMUnknown<IItemLockData>
{
public:
    explicit ItemLockData(IPMUnknown* boss) : CPMUnknown<IItemLockData>(boss) {}
    bool16 GetInsertLock() const override { return fInsert; }
    bool16 GetAttributeLock() const override { return fAttribute; }
    // The insert lock always locks; the attribute lock locks only when anyLock is asked.
    bool16 IsLocked(bool16 anyLock) const override { return fInsert || (anyLock && fAttribute); }
    void SetInsertLock(bool16 on) override
    {
        // The values are compared as truth values, and PreDirty runs only on a real change, so
        // setting the same lock again leaves the object clean.
        if ((on != 0) != (fInsert != 0)) {
            PreDirty();
            fInsert = on ? kTrue : kFalse;
        }
    }
    void SetAttributeLock(bool16 on) override
    {
        if ((on != 0) != (fAttribute != 0)) {
            PreDirty();
            fAttribute = on ? kTrue : kFalse;
        }
    }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        // Read and written in this order, which saved data depends on.
        s->XferBool(fInsert);
        s->XferBool(fAttribute);
    }

private:
    bool16 fInsert = kFalse;
    bool16 fAttribute = kFalse;
};

class Language : public CPMUnknown<ILanguage>
{
public:
    explicit Language(IPMUnknown* boss) : CPMUnknown<ILanguage>(boss) {}
    int16 GetLanguageID() const override { return fID; }
    void SetLanguageID(int16 id) override
    {
        if (id != fID) {
            PreDirty();
            fID = id;
        }
    }
    void ReadWrite(IPMStream* s, ImplementationID) { s->XferInt16(fID); }

private:
    int16 fID = 0;
};

class TextAttrUID : public CPMUnknown<ITextAttrUID>
{
public:
    explicit TextAttrUID(IPMUnknown* boss) : CPMUnknown<ITextAttrUID>(boss) {}
    UID GetUIDData() const override { return fUID; }
    void SetUIDData(UID uid) override
    {
        if (uid != fUID) {
            PreDirty();
            fUID = uid;
        }
    }
    void ReadWrite(IPMStream* s, ImplementationID)
    {
        // The UID passes through a plain number so that one call serves both reading and writing;
        // the number is copied back for the read case.
        uint32 id = fUID.Get();
        s->XferReference(id);
        fUID = UID(id);
    }

private:
    UID fUID;
};

// ---- Commands

/// Replaces, inserts or deletes text of a story (kReplaceTextCmdBoss).
class TextEditCmd : public Command
{
public:
    explicit TextEditCmd(IPMUnknown* boss) : Command(boss) {}
    void Set(int32 start, int32 length, const boost::shared_ptr<WideString>& text)
    {
        fStart = start;
        fLength = length;
        fText = text;
    }

protected:
    void Do() override
    {
        InterfacePtr<ITextModel> model(fItemList.GetRef(0), PMIID(IID_ITEXTMODEL));
        // A null text replaces the range with an empty string, which is how DeleteCmd deletes. An
        // error of the text model is left in the global error code.
        ErrorCode error = model ? model->Replace(fStart, fLength, fText ? *fText : WideString()) : kFailure;
        if (error)
            ErrorUtils::PMSetGlobalErrorCode(error);
    }

private:
    int32 fStart = 0;
    int32 fLength = 0;
    boost::shared_ptr<WideString> fText;
};

/// Applies attributes to, or removes attribute classes from, a range of a strand.
class TextAttrCmd : public Command
{
public:
    explicit TextAttrCmd(IPMUnknown* boss) : Command(boss) {}
    void Set(int32 start, int32 length, ClassID strand, const AttributeBossList* apply, const K2Vector<ClassID>* remove)
    {
        fStart = start;
        fLength = length;
        fStrand = strand;
        if (apply)
            fApply = *apply;
        if (remove)
            fRemove = *remove;
    }

protected:
    void Do() override
    {
        InterfacePtr<ITextModel> model(fItemList.GetRef(0), PMIID(IID_ITEXTMODEL));
        ErrorCode error = kFailure;
        if (model)
            error = fRemove.empty() && !fApply.IsEmpty() ? model->ApplyAttributes(fStrand, fStart, fLength, fApply)
                                                         : model->RemoveAttributes(fStrand, fStart, fLength, fRemove);
        if (error)
            ErrorUtils::PMSetGlobalErrorCode(error);
    }

private:
    int32 fStart = 0;
    int32 fLength = 0;
    ClassID fStrand;
    AttributeBossList fApply;
    K2Vector<ClassID> fRemove;
};

/// Sets both locks of the stories of its item list to its IBoolData (kSetItemLockDataCmdBoss).
class SetItemLockDataCmd : public Command
{
public:
    explicit SetItemLockDataCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IBoolData> data(this, PMIID(IID_IBOOLDATA));
        if (!data) {
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            return;
        }
        // Both locks take the same value. The loop stops at the first item without locks, and
        // items before it stay changed.
        for (int32 i = 0; i < fItemList.Length(); ++i) {
            InterfacePtr<IItemLockData> lock(fItemList.GetRef(i), PMIID(IID_IITEMLOCKDATA));
            if (!lock) {
                ErrorUtils::PMSetGlobalErrorCode(kFailure);
                return;
            }
            lock->SetInsertLock(data->GetBool());
            lock->SetAttributeLock(data->GetBool());
        }
    }
};

template <class Cmd>
Cmd* MakeCommand(uint32 cls, const UIDRef& story, ICommand** out)
{
    *out = CmdUtils::CreateCommand(ClassID(cls));
    // out keeps the created command even when it is not a Cmd (null is returned then), so the
    // caller always gets back what was created.
    Cmd* cmd = dynamic_cast<Cmd*>(*out);
    if (cmd)
        cmd->SetItemList(UIDList(story));
    return cmd;
}

class TextModelCmds : public CPMUnknown<ITextModelCmds>
{
public:
    explicit TextModelCmds(IPMUnknown* boss) : CPMUnknown<ITextModelCmds>(boss) {}
    ICommand* ReplaceCmd(int32 start, int32 length, const boost::shared_ptr<WideString>& text) const override
    {
        ICommand* out = nullptr;
        if (TextEditCmd* cmd = MakeCommand<TextEditCmd>(kReplaceTextCmdBoss, ::GetUIDRef(this), &out))
            cmd->Set(start, length, text);
        return out;
    }
    ICommand* InsertCmd(int32 position, const boost::shared_ptr<WideString>& text) const override
    {
        // Insert and delete are replacements: one replaces nothing, the other replaces with no
        // text.
        return ReplaceCmd(position, 0, text);
    }
    ICommand* DeleteCmd(int32 start, int32 length) const override
    {
        return ReplaceCmd(start, length, boost::shared_ptr<WideString>());
    }
    ICommand* ApplyStyleCmd(int32 start, int32 length, UID style, ClassID strand, bool16 clearConflicting,
                            bool16 clearAll, bool16 keepCharStyles) const override
    {
        InterfacePtr<ITextModel> model(this, PMIID(IID_ITEXTMODEL));
        return TextStyleUtils::ApplyStyleCmd(model, start, length, style, strand, clearConflicting, clearAll,
                                             keepCharStyles);
    }
    ICommand* ApplyOverridesCmd(int32 start, int32 length, const AttributeBossList& overrides,
                                ClassID strand) const override
    {
        ICommand* out = nullptr;
        if (TextAttrCmd* cmd = MakeCommand<TextAttrCmd>(kApplyTextAttrCmdBoss, ::GetUIDRef(this), &out))
            cmd->Set(start, length, strand, &overrides, nullptr);
        return out;
    }
    ICommand* ClearOverridesCmd(int32 start, int32 length, const AttributeBossList& overrides,
                                ClassID strand) const override
    {
        // Only the classes of the overrides are used; their values are dropped.
        K2Vector<ClassID> classes;
        for (int32 i = 0; i < overrides.CountBosses(); ++i)
            classes.push_back(overrides.GetClassN(i));
        ICommand* out = nullptr;
        if (TextAttrCmd* cmd = MakeCommand<TextAttrCmd>(kRemoveTextAttrCmdBoss, ::GetUIDRef(this), &out))
            cmd->Set(start, length, strand, nullptr, &classes);
        return out;
    }
};

class TextAttrUtils : public CPMUnknown<ITextAttrUtils>
{
public:
    explicit TextAttrUtils(IPMUnknown* boss) : CPMUnknown<ITextAttrUtils>(boss) {}
    ICommand* BuildApplyTextAttrCmd(ITextModel* model, int32 start, int32 length, const AttributeBossList& attrs,
                                    ClassID strand) const override
    {
        // The same command classes as the story's own factory, built here for any model that is
        // passed in.
        if (!model)
            return nullptr;
        ICommand* out = nullptr;
        if (TextAttrCmd* cmd = MakeCommand<TextAttrCmd>(kApplyTextAttrCmdBoss, ::GetUIDRef(model), &out))
            cmd->Set(start, length, strand, &attrs, nullptr);
        return out;
    }
    ICommand* BuildRemoveTextAttrCmd(ITextModel* model, int32 start, int32 length,
                                     const K2Vector<ClassID>& attrClasses, ClassID strand) const override
    {
        if (!model)
            return nullptr;
        ICommand* out = nullptr;
        if (TextAttrCmd* cmd = MakeCommand<TextAttrCmd>(kRemoveTextAttrCmdBoss, ::GetUIDRef(model), &out))
            cmd->Set(start, length, strand, nullptr, &attrClasses);
        return out;
    }
};

/// The copy rule of languages: a reference names the target's language object of the same language ID
/// (made when missing).
UID CopyLanguage(ObjectCopier& copier, UID source, bool16)
{
    // The source language's ID is looked up in the target database, and a language object is made
    // there when none has that ID.
    InterfacePtr<ILanguage> language(copier.GetSource(), source, PMIID(IID_ILANGUAGE));
    return language ? TextUtils::GetLanguageUID(copier.GetTarget(), language->GetLanguageID()) : kInvalidUID;
}

/// The copy rule of stories: copied as any owned object; a copy is listed in the target document's stories.
UID CopyStory(ObjectCopier& copier, UID source, bool16 owned)
{
    const UID copy = copier.MapByDefault(source, owned);
    IDataBase* target = copier.GetTarget();
    InterfacePtr<IStoryList> stories(target, target->GetRootUID(), PMIID(IID_ISTORYLIST));
    // Only an owned copy with a valid UID is added to the target's story list.
    if (stories && owned && copy.IsValid())
        stories->AddStory(copy);
    return copy;
}

// Sets the copy rules, registers every implementation under its ID and then defines the boss
// classes from those IDs.
void AtHostStart()
{
    using namespace HostFactories;
    ObjectCopier::SetRule(ClassID(kLanguageBoss), &CopyLanguage);
    ObjectCopier::SetRule(ClassID(kTextStoryBoss), &CopyStory);
    RegisterPersistent<TextStory>(kTextStoryImpl);
    Register<CharAttrStrand>(kCharAttrStrandImpl);
    Register<ParaAttrStrand>(kParaAttrStrandImpl);
    Register<StoryThreadOwner>(kTextThreadOwnerImpl);
    Register<StoryThreadHierarchy>(kTextThreadHierarchyImpl);
    Register<TextModelCmds>(kTextModelCmdsImpl);
    RegisterPersistent<ItemLockData>(kItemLockDataImpl);
    RegisterPersistent<Language>(kLanguageImpl);
    RegisterPersistent<TextAttrUID>(kTextAttrUIDImpl);
    Register<TextThread>(kTextThreadImpl);
    Register<TextEditCmd>(kReplaceTextCmdImpl);
    Register<TextAttrCmd>(kApplyTextAttrCmdImpl);
    Register<TextAttrCmd>(kRemoveTextAttrCmdImpl);
    Register<TextAttrUtils>(kTextAttrUtilsImpl);
    Register<SetItemLockDataCmd>(kSetItemLockDataCmdImpl);

    // IID_IATTRIBUTESTRAND and IID_ITEXTATTRIBUTES both reach the character strand.
    DefineClass(kTextStoryBoss, "kTextStoryBoss",
                {{IID_ITEXTMODEL, kTextStoryImpl},
                 {IID_IATTRIBUTESTRAND, kCharAttrStrandImpl},
                 {IID_ITEXTATTRIBUTES, kCharAttrStrandImpl},
                 {IID_IPARAATTRSTRAND, kParaAttrStrandImpl},
                 {IID_ITEXTTHREADOWNER, kTextThreadOwnerImpl},
                 {IID_ITEXTTHREADHIERARCHY, kTextThreadHierarchyImpl},
                 {IID_ITEXTMODELCMDS, kTextModelCmdsImpl},
                 {IID_IITEMLOCKDATA, kItemLockDataImpl}});
    DefineClass(kLanguageBoss, "kLanguageBoss", {{IID_ILANGUAGE, kLanguageImpl}});
    DefineClass(kLanguageAttrBoss, "kLanguageAttrBoss", {{IID_ITEXTATTRUID, kTextAttrUIDImpl}});
    DefineClass(kTextThreadBoss, "kTextThreadBoss", {{IID_ITEXTTHREAD, kTextThreadImpl}});
    // A cell thread is a text thread and adds no interfaces here.
    DefineClass(kCellTextThreadBoss, "kCellTextThreadBoss", {}, kTextThreadBoss);
    DefineClass(kReplaceTextCmdBoss, "kReplaceTextCmdBoss", {{IID_ICOMMAND, kReplaceTextCmdImpl}});
    DefineClass(kApplyTextAttrCmdBoss, "kApplyTextAttrCmdBoss", {{IID_ICOMMAND, kApplyTextAttrCmdImpl}});
    DefineClass(kRemoveTextAttrCmdBoss, "kRemoveTextAttrCmdBoss", {{IID_ICOMMAND, kRemoveTextAttrCmdImpl}});
    DefineClass(kSetItemLockDataCmdBoss, "kSetItemLockDataCmdBoss",
                {{IID_ICOMMAND, kSetItemLockDataCmdImpl}, {IID_IBOOLDATA, kBoolDataImpl}});
    // ITextAttrUtils goes onto the utilities boss, not the story.
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ITEXTATTRUTILS),
                                                ImplementationID(kTextAttrUtilsImpl));
}

// Initialising this flag adds AtHostStart to the host start hooks during static initialisation.
const bool gHooked = HostStartHooks::Add(&AtHostStart);

} // namespace

// ---- Text ranges

TextRange::TextRange(ITextModel* model, int32 start, int32 length) : fModel(model), fStart(start), fLength(length)
{
    if (fModel)
        fModel->AddRef();
}

TextRange::TextRange(const TextRange& other) : TextRange(other.fModel, other.fStart, other.fLength) {}

TextRange& TextRange::operator=(const TextRange& other)
{
    if (this != &other) {
        // The new model is referenced before the old one is released, so assigning a range of the
        // same model never drops its last reference in between.
        if (other.fModel)
            other.fModel->AddRef();
        if (fModel)
            fModel->Release();
        fModel = other.fModel;
        fStart = other.fStart;
        fLength = other.fLength;
    }
    return *this;
}

TextRange::~TextRange()
{
    if (fModel)
        fModel->Release();
}

bool16 TextRange::IsValid() const
{
    // The length is checked against a difference so that start plus length cannot overflow; e.g.
    // with 10 characters, start 8 with length 2 is valid and length 3 is not. A range may end
    // exactly at the text's end.
    return fModel && fStart >= 0 && fLength >= 0 && fStart <= fModel->TotalLength() &&
           fLength <= fModel->TotalLength() - fStart;
}

// ---- Text utilities

namespace TextUtils {

UIDRef CreateStory(IDataBase* db, const WideString& text)
{
    if (!db)
        return UIDRef::gNull;
    InterfacePtr<IStoryList> stories(db, db->GetRootUID(), PMIID(IID_ISTORYLIST));
    if (!stories)
        return UIDRef::gNull;
    // The story is listed before any text goes in; empty text leaves it as created.
    const UID uid = db->NewUID(ClassID(kTextStoryBoss));
    if (!uid.IsValid())
        return UIDRef::gNull;
    stories->AddStory(uid);
    const UIDRef ref(db, uid);
    InterfacePtr<ITextModel> model(ref, PMIID(IID_ITEXTMODEL));
    if (model && !text.IsEmpty())
        model->Insert(0, text);
    return ref;
}

UID GetLanguageUID(IDataBase* db, int16 languageID)
{
    if (!db)
        return kInvalidUID;
    // Scans every object of the database and returns the first language with this ID; a new one is
    // made only when none matches.
    for (UID uid : db->GetUIDs()) {
        if (db->GetClass(uid) != ClassID(kLanguageBoss))
            continue;
        InterfacePtr<ILanguage> lang(db, uid, PMIID(IID_ILANGUAGE));
        if (lang && lang->GetLanguageID() == languageID)
            return uid;
    }
    const UID uid = db->NewUID(ClassID(kLanguageBoss));
    InterfacePtr<ILanguage> lang(db, uid, PMIID(IID_ILANGUAGE));
    if (!lang)
        return kInvalidUID;
    lang->SetLanguageID(languageID);
    return uid;
}

IPMUnknown* CreateLanguageAttribute(IDataBase* db, int16 languageID)
{
    const UID lang = GetLanguageUID(db, languageID);
    if (!lang.IsValid())
        return nullptr;
    // The caller owns the returned reference (SetLanguage wraps it in an InterfacePtr); null when
    // no language object could be found or made.
    ITextAttrUID* attr = static_cast<ITextAttrUID*>(CreateObject(ClassID(kLanguageAttrBoss), PMIID(IID_ITEXTATTRUID)));
    if (attr)
        attr->SetUIDData(lang);
    return attr;
}

ErrorCode SetLanguage(ITextModel* model, int32 start, int32 length, int16 languageID)
{
    IDataBase* db = ::GetDataBase(model);
    InterfacePtr<IPMUnknown> attr(CreateLanguageAttribute(db, languageID));
    if (!model || !attr)
        return kFailure;
    AttributeBossList list;
    list.ApplyAttribute(attr);
    // Applied to the character strand directly, not through a command.
    return model->ApplyAttributes(ClassID(kCharAttrStrandBoss), start, length, list);
}

bool16 GetLanguage(const ITextModel* model, int32 index, int16* languageID)
{
    if (!model)
        return kFalse;
    // IID_ITEXTATTRIBUTES is the character strand registered on the story boss.
    InterfacePtr<IAttributeStrand> strand(model, PMIID(IID_ITEXTATTRIBUTES));
    InterfacePtr<ITextAttrUID> attr(
        strand ? static_cast<ITextAttrUID*>(strand->QueryAttributeAt(index, ClassID(kLanguageAttrBoss), PMIID(IID_ITEXTATTRUID)))
               : nullptr);
    // No language attribute at index, or no language object behind it, gives kFalse and leaves
    // languageID untouched.
    if (!attr)
        return kFalse;
    InterfacePtr<ILanguage> lang(::GetDataBase(model), attr->GetUIDData(), PMIID(IID_ILANGUAGE));
    if (!lang)
        return kFalse;
    if (languageID)
        *languageID = lang->GetLanguageID();
    return kTrue;
}

} // namespace TextUtils
