#include "CmdUtils.h"
#include "Command.h"
#include "DataBase.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryItemName.h"
#include "ILibraryItems.h"
#include "ILibraryMetaData.h"
#include "IStoryList.h"
#include "IStyleTable.h"
#include "ITableAttrModifier.h"
#include "ITableCommands.h"
#include "ITextModel.h"
#include "ITextModelCmds.h"
#include "InterfacePtr.h"
#include "LibraryIDs.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TableIDs.h"
#include "TableUtils.h"
#include "TextStrandIDs.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

#include "SavedDatabase.h"
#include "TempFolder.h"
#include "TestRounds.h"
#include "TestValueAttr.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// How long each test walks at least, in sequences and seconds (the walk goes on until both are reached);
/// PAGEMONT_UNDO_ROUND_TRIPS sets a number of sequences per seed instead, for long runs.
constexpr int kMinSequences = 40;
constexpr double kSecondsPerSeed = 2.0;

/// The sequences a seed's walk runs: until the budget is spent, or as many as the environment asks.
class Budget : public testkit::TestRounds
{
public:
    Budget() : TestRounds(kMinSequences, kSecondsPerSeed, "PAGEMONT_UNDO_ROUND_TRIPS") {}
};

/// Sequences on one pair of documents before the next pair starts (documents stay small).
constexpr int kSequencesPerPair = 10;

const ClassID kRoundTripCmdBoss(0x7E601);
/// The test attribute of row and cell overrides.
const ClassID kRoundTripFill(0x7E321);
constexpr uint32 kRoundTripCmdImpl = 0x7E601;

/// A command that runs the body it is given: direct calls made into a step, joined to the last one, or
/// recorded nowhere.
class RoundTripCmd : public Command
{
public:
    explicit RoundTripCmd(IPMUnknown* boss) : Command(boss) {}
    static std::function<void()>& Body()
    {
        static std::function<void()> body;
        return body;
    }

protected:
    void Do() override { Body()(); }
};

/// A saved database: its bytes, and taken apart when asked, each object's class and records.
struct Saved
{
    std::vector<uint8> bytes;
    struct Object
    {
        uint32 cls = 0;
        std::map<uint32, std::string> records;
        bool operator==(const Object& o) const { return cls == o.cls && records == o.records; }
    };

    static Saved Of(IDataBase* db)
    {
        Saved s;
        s.bytes = static_cast<DataBase*>(db)->SavedBytes();
        return s;
    }
    /// The next UID of the header (after magic, version and root).
    uint32 Next() const
    {
        size_t at = 12;
        return Take(at);
    }
    /// The bytes with the ID counters blanked: the header's next UID and each table's next grid ID.
    std::vector<uint8> WithoutNext() const { return testkit::WithoutIDCounters(bytes); }
    /// The objects, their ID counters blanked. The records of implementations that lay out each other's
    /// data are one record (under the first's ID): a table's rows and its row overrides by index, its grid
    /// and its cell overrides by grid ID. Either is as a step left it only when both are.
    const std::map<uint32, Object>& Objects() const
    {
        if (!fParsed) {
            fParsed = true;
            fBlanked = WithoutNext();
            size_t at = 16;
            for (uint32 n = Take(at); n > 0; --n) {
                const uint32 uid = Take(at);
                Object& o = fObjects[uid];
                o.cls = Take(at);
                for (uint32 k = Take(at); k > 0; --k) {
                    const uint32 id = Take(at), len = Take(at);
                    o.records[id] = std::string(fBlanked.begin() + at, fBlanked.begin() + at + len);
                    at += len;
                }
                auto model = o.records.find(kTableModelImpl), attrs = o.records.find(kTableAttrAccessorImpl);
                if (model != o.records.end() && attrs != o.records.end()) {
                    model->second = std::to_string(model->second.size()) + ":" + model->second + attrs->second;
                    o.records.erase(attrs);
                }
            }
        }
        return fObjects;
    }
    const Object* Find(uint32 uid) const
    {
        auto it = Objects().find(uid);
        return it == Objects().end() ? nullptr : &it->second;
    }

private:
    uint32 Take(size_t& at) const
    {
        uint32 v = 0;
        for (int i = 0; i < 4 && at < bytes.size(); ++i)
            v |= uint32(bytes[at++]) << (8 * i);
        return v;
    }
    mutable bool fParsed = false;
    mutable std::vector<uint8> fBlanked;
    mutable std::map<uint32, Object> fObjects;
};

/// The first object whose record differs between two saves, in words ("" when none does).
std::string FirstDifference(const Saved& want, const Saved& got)
{
    if (want.WithoutNext() == got.WithoutNext())
        return "";
    for (const auto& o : want.Objects()) {
        const Saved::Object* g = got.Find(o.first);
        if (!g)
            return "object " + std::to_string(o.first) + " is missing";
        if (!(*g == o.second)) {
            std::string which;
            for (const auto& r : o.second.records) {
                auto it = g->records.find(r.first);
                if (it == g->records.end() || it->second != r.second)
                    which += " " + std::to_string(r.first);
            }
            for (const auto& r : g->records)
                if (!o.second.records.count(r.first))
                    which += " extra " + std::to_string(r.first) + " of " + std::to_string(r.second.size());
            return "object " + std::to_string(o.first) + " differs in" + which;
        }
    }
    for (const auto& o : got.Objects())
        if (!want.Find(o.first))
            return "object " + std::to_string(o.first) + " is extra";
    return "the header differs";
}

/// Checks a redo made after changes that no history records ("between" the undo and the redo): objects the
/// steps made or changed are as after the steps, objects made between are as they were made, and objects
/// the steps did not visibly change are as after the steps or as the changes between left them. "" when
/// the redo is sound, else the first fault in words.
std::string CheckRedone(const Saved& before, const Saved& after, const Saved& between, const Saved& redone)
{
    std::map<uint32, bool> uids;
    for (const Saved* s : {&before, &after, &between, &redone})
        for (const auto& o : s->Objects())
            uids[o.first] = true;
    for (const auto& u : uids) {
        const std::string name = "object " + std::to_string(u.first);
        const Saved::Object* b = before.Find(u.first);
        const Saved::Object* a = after.Find(u.first);
        const Saved::Object* m = between.Find(u.first);
        const Saved::Object* r = redone.Find(u.first);
        if (a && !b && m)
            return name + " was handed out twice: by the steps and between the undo and the redo";
        if (!a) {
            const Saved::Object* want = b ? nullptr : m; // deleted by the steps, or made between
            if (!want && r)
                return name + " should not be there";
            if (want && !(r && *r == *want))
                return name + ", made between the undo and the redo, was " + (r ? "changed" : "lost");
            continue;
        }
        if (b && !m)
            continue; // deleted between: CheckKept sees that it stays deleted
        if (!r)
            return name + " is missing";
        if (!b) {
            if (!(*r == *a))
                return name + ", made by the steps, differs";
            continue;
        }
        if (r->cls != a->cls)
            return name + " changed its class";
        std::map<uint32, bool> ids;
        for (const Saved::Object* o : {a, b, m, r})
            if (o)
                for (const auto& rec : o->records)
                    ids[rec.first] = true;
        const auto record = [](const Saved::Object* o, uint32 id) {
            auto it = o ? o->records.find(id) : std::map<uint32, std::string>::const_iterator();
            return o && it != o->records.end() ? "+" + it->second : std::string("-");
        };
        for (const auto& id : ids) {
            const std::string ra = record(a, id.first), rr = record(r, id.first);
            const bool changed = ra != record(b, id.first);
            if (rr != ra && (changed || rr != record(m, id.first)))
                return name + ", implementation " + std::to_string(id.first) + " differs";
        }
    }
    return "";
}

/// Checks that the redos kept every change made between the undo and the redo: each object and record that
/// differs between the undone and the between save is as the between save holds it. "" when they are kept,
/// else the first one lost, in words.
std::string CheckKept(const Saved& undone, const Saved& between, const Saved& redone)
{
    std::map<uint32, bool> uids;
    for (const Saved* s : {&undone, &between})
        for (const auto& o : s->Objects())
            uids[o.first] = true;
    for (const auto& u : uids) {
        const Saved::Object* was = undone.Find(u.first);
        const Saved::Object* made = between.Find(u.first);
        const Saved::Object* now = redone.Find(u.first);
        const std::string name = "object " + std::to_string(u.first);
        if ((was == nullptr) != (made == nullptr) && (made == nullptr) != (now == nullptr))
            return name + (made ? ", made between the undo and the redo, is gone" : ", deleted between, is back");
        if (!was || !made || !now)
            continue;
        for (const auto& rec : made->records) {
            auto before = was->records.find(rec.first);
            if (before != was->records.end() && before->second == rec.second)
                continue;
            auto after = now->records.find(rec.first);
            if (after == now->records.end() || after->second != rec.second)
                return name + ", implementation " + std::to_string(rec.first) + ", changed between, was overwritten";
        }
    }
    return "";
}

/// One document of the round trip, and the highest next UID any of its saves showed.
struct Doc
{
    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
    uint32 highestNext = 0;
};

/// One library of the round trip: the items the library commands said were saved, by ID, with the names
/// last saved for them.
struct Lib
{
    InterfacePtr<ILibrary> library;
    IDataBase* db = nullptr;
    std::string path;
    uint32 highestNext = 0;
    std::map<LibraryAssetID, std::string> saved;
};

/// Random undoable work on two documents (and two libraries when asked), undone and redone whole, with
/// changes no history records in between: direct calls, and the library commands that save at once. A redo
/// whose step's objects changed between is refused and changes nothing. Deterministic for a seed.
class RoundTrip
{
public:
    RoundTrip(uint32 seed, std::string folder, bool libraries = false)
        : fRandom(seed), fFolder(std::move(folder)), fCount(libraries ? 4 : 2)
    {
        NewPair();
        if (!libraries)
            return;
        for (int l = 0; l < 2; ++l) {
            Lib& lib = fLibs[l];
            lib.path = fFolder + "/" + std::to_string(seed) + (l ? "-b.pglb" : "-a.pglb");
            ILibrary* made = nullptr;
            if (Manager()->CreateLibrary(IDFile(lib.path), &made) == kSuccess) {
                lib.library.reset(made);
                lib.db = ::GetDataBase(lib.library);
            }
        }
    }
    ~RoundTrip()
    {
        for (Doc& d : fDocs)
            DocumentUtils::CloseDocument(d.doc);
        for (Lib& l : fLibs)
            if (l.library)
                Manager()->CloseLibrary(l.library);
    }

    /// Runs one sequence; "" when every check held, else what failed and the work that led to it.
    std::string Sequence(int index)
    {
        fLog.str("");
        fLog << "sequence " << index << ":";
        if (index > 0 && index % kSequencesPerPair == 0)
            NewPair();
        Saved before[4], after[4], undone[4], between[4], redone[4];
        std::string fault;
        // The last sequence's final saves stand for this one's first: clearing a history or reopening changes
        // no saved byte.
        for (int d = 0; d < fCount && fault.empty(); ++d)
            if (fHaveLast)
                before[d] = fLast[d];
            else
                fault = Save(d, before[d]);

        // The steps, each recorded in one history: the order to undo them in.
        std::vector<int> steps;
        for (int n = 1 + Pick(4); n > 0 && fault.empty(); --n) {
            int counts[4];
            for (int d = 0; d < fCount; ++d)
                counts[d] = CmdUtils::CountUndoSteps(DB(d));
            Step(steps);
            for (int d = 0; d < fCount; ++d) {
                const int grew = CmdUtils::CountUndoSteps(DB(d)) - counts[d];
                if (grew < 0 || grew > 1)
                    return Fail("the history of " + Name(d) + " grew by " + std::to_string(grew));
                if (grew)
                    steps.push_back(d);
            }
        }
        for (int d = 0; d < fCount && fault.empty(); ++d)
            fault = Save(d, after[d]);

        for (auto it = steps.rbegin(); it != steps.rend() && fault.empty(); ++it)
            if (CmdUtils::Undo(DB(*it)) != kSuccess)
                fault = "an undo of " + Name(*it) + " failed";
        for (int d = 0; d < fCount && fault.empty(); ++d) {
            fault = Save(d, undone[d]);
            if (fault.empty() && !FirstDifference(before[d], undone[d]).empty())
                fault = "undoing every step of " + Name(d) + " did not give its saved bytes back: " +
                        FirstDifference(before[d], undone[d]);
        }

        const bool changesBetween = fault.empty() && Pick(3) > 0;
        if (changesBetween) {
            fLog << " | between:";
            for (int n = 1 + Pick(3); n > 0 && fault.empty(); --n)
                fault = Unrecorded();
        }
        for (int d = 0; d < fCount && fault.empty(); ++d)
            if (changesBetween)
                fault = Save(d, between[d]);
            else
                between[d] = undone[d];

        // A redo that CanRedo refuses fails and changes nothing; the redos stop there.
        bool refused = false;
        for (auto it = steps.begin(); it != steps.end() && fault.empty() && !refused; ++it) {
            const bool can = CmdUtils::CanRedo(DB(*it));
            if (!changesBetween && !can)
                fault = "the redo of " + Name(*it) + " is refused without a change between";
            Saved was[4], now[4];
            for (int d = 0; d < fCount && fault.empty() && !can; ++d)
                fault = Save(d, was[d]);
            const ErrorCode redo = fault.empty() ? CmdUtils::Redo(DB(*it)) : kFailure;
            if (fault.empty() && (redo == kSuccess) != can)
                fault = "CanRedo of " + Name(*it) + " and its redo disagree";
            refused = !can;
            for (int d = 0; d < fCount && fault.empty() && !can; ++d) {
                fault = Save(d, now[d]);
                if (fault.empty() && !FirstDifference(was[d], now[d]).empty())
                    fault = "a refused redo changed " + Name(d) + ": " + FirstDifference(was[d], now[d]);
            }
            if (refused)
                fLog << " | redo of " << Name(*it) << " refused";
        }
        for (int d = 0; d < fCount && fault.empty(); ++d) {
            fault = Save(d, redone[d]);
            std::string wrong = CheckKept(undone[d], between[d], redone[d]);
            if (wrong.empty() && !refused)
                wrong = changesBetween ? CheckRedone(before[d], after[d], between[d], redone[d])
                                       : FirstDifference(after[d], redone[d]);
            if (fault.empty() && !wrong.empty())
                fault = "redoing the steps of " + Name(d) + ": " + wrong;
        }
        for (int l = 0; l < 2 && fault.empty() && fCount > 2; ++l)
            fault = CheckListed(l);
        if (!fault.empty())
            return Fail(fault);
        for (int d = 0; d < fCount; ++d)
            fLast[d] = redone[d];
        fHaveLast = true;

        // Now and then a history goes, or a document or library is saved, closed and opened again.
        switch (Pick(12)) {
        case 0:
            fLog << " | clear history";
            CmdUtils::ClearHistory(DB(Pick(fCount)));
            break;
        case 1:
            fault = Reopen(Pick(2));
            break;
        case 2:
            if (fCount > 2)
                fault = ReopenLibrary(Pick(2));
            break;
        default:
            break;
        }
        return fault.empty() ? "" : Fail(fault);
    }

    /// Closes and reopens every library: "" when the files hold what the commands saved.
    std::string Finish()
    {
        fLog.str("");
        fLog << "at the end:";
        std::string fault;
        for (int l = 0; l < 2 && fault.empty() && fCount > 2; ++l)
            fault = ReopenLibrary(l);
        return fault.empty() ? "" : Fail(fault);
    }

private:
    int Pick(int n) { return static_cast<int>(fRandom() % static_cast<uint32>(n)); }
    std::string Fail(const std::string& fault) const { return fault + "\n  " + fLog.str(); }
    /// The database of a document (0, 1) or library (2, 3).
    IDataBase* DB(int d) const { return d < 2 ? fDocs[d].db : fLibs[d - 2].db; }
    static std::string Name(int d)
    {
        return d < 2 ? "document " + std::to_string(d) : "library " + std::to_string(d - 2);
    }
    UIDRef Root(int d) const { return PageItemUtils::GetDocumentRoot(DB(d)); }
    WideString NewText(const char* kind) { return WideString::FromUTF8(kind + std::to_string(++fCounter)); }
    static InterfacePtr<ILibraryManager> Manager()
    {
        return InterfacePtr<ILibraryManager>(LibraryUtils::QueryLibraryManager());
    }
    static InterfacePtr<ILibraryCmdUtils> Utils()
    {
        return InterfacePtr<ILibraryCmdUtils>(LibraryUtils::QueryLibraryCmdUtils());
    }

    void NewPair()
    {
        fHaveLast = false;
        for (Doc& d : fDocs)
            if (d.doc)
                DocumentUtils::CloseDocument(d.doc);
        for (int d = 0; d < 2; ++d) {
            fDocs[d] = Doc();
            fDocs[d].doc.reset(DocumentUtils::NewDocument(PMString(d ? "B" : "A")));
            fDocs[d].db = ::GetDataBase(fDocs[d].doc);
        }
    }

    /// Takes a database's save; a fault when its next UID lies below an earlier save's.
    std::string Save(int d, Saved& saved)
    {
        saved = Saved::Of(DB(d));
        uint32& highest = d < 2 ? fDocs[d].highestNext : fLibs[d - 2].highestNext;
        if (saved.Next() < highest)
            return Name(d) + " saved the next UID " + std::to_string(saved.Next()) + " after " +
                   std::to_string(highest);
        highest = saved.Next();
        return "";
    }

    std::string Reopen(int d)
    {
        fLog << " | reopen " << d;
        const IDFile file(fFolder + "/" + std::to_string(d) + ".pmd");
        if (DocumentUtils::SaveDocument(fDocs[d].doc, file) != kSuccess)
            return "the save failed";
        const std::vector<uint8>& saved = fLast[d].bytes;
        DocumentUtils::CloseDocument(fDocs[d].doc);
        fDocs[d].doc.reset(DocumentUtils::OpenDocument(file));
        if (!fDocs[d].doc)
            return "the saved document does not open";
        fDocs[d].db = ::GetDataBase(fDocs[d].doc);
        return static_cast<DataBase*>(DB(d))->SavedBytes() == saved ? "" : "the reopened document saves other bytes";
    }

    /// The items a library lists, by ID, with their names ("<dead>" for an ID that names no item).
    std::map<LibraryAssetID, std::string> Listed(int l) const
    {
        std::map<LibraryAssetID, std::string> out;
        InterfacePtr<ILibraryItems> items(fLibs[l].library, PMIID(IID_ILIBRARYITEMS));
        for (int32 i = 0; items && i < items->CountItems(); ++i) {
            const LibraryAssetID id = items->GetNthItemID(i);
            InterfacePtr<IPMUnknown> item(items->QueryItem(id));
            InterfacePtr<ILibraryItemName> name(item, PMIID(IID_ILIBRARYITEMNAME));
            out[id] = name ? name->GetName().AsWide().GetUTF8String() : "<dead>";
        }
        return out;
    }

    /// "" when a library lists exactly the items saved, under their saved names.
    std::string CheckListed(int l) const
    {
        const std::map<LibraryAssetID, std::string> listed = Listed(l);
        for (const auto& s : fLibs[l].saved) {
            auto it = listed.find(s.first);
            if (it == listed.end())
                return "library " + std::to_string(l) + " lost the saved item " + s.second;
            if (it->second != s.second)
                return "library " + std::to_string(l) + " lists the saved item " + s.second + " as " + it->second;
        }
        for (const auto& i : listed)
            if (!fLibs[l].saved.count(i.first))
                return "library " + std::to_string(l) + " lists the item " + i.second + " that was removed";
        return "";
    }

    /// Closes a library, which saves it, and opens it again: its file holds the saved items with their
    /// names and no item object it does not list, and every item places.
    std::string ReopenLibrary(int l)
    {
        fLog << " | reopen library " << l;
        Lib& lib = fLibs[l];
        if (Manager()->CloseLibrary(lib.library) != kSuccess)
            return "library " + std::to_string(l) + " did not close";
        lib.library.reset();
        ILibrary* opened = nullptr;
        if (Manager()->OpenLibrary(IDFile(lib.path), &opened) != kSuccess)
            return "library " + std::to_string(l) + " does not open again";
        lib.library.reset(opened);
        lib.db = ::GetDataBase(lib.library);
        if (fHaveLast && static_cast<DataBase*>(lib.db)->SavedBytes() != fLast[2 + l].bytes)
            return "the reopened library " + std::to_string(l) + " saves other bytes";
        const std::string listed = CheckListed(l);
        if (!listed.empty())
            return "in the file: " + listed;
        InterfacePtr<ILibraryItems> items(lib.library, PMIID(IID_ILIBRARYITEMS));
        std::vector<UID> uids;
        for (int32 i = 0; i < items->CountItems(); ++i)
            uids.push_back(items->GetItemUID(items->GetNthItemID(i)));
        for (UID uid : lib.db->GetUIDs())
            if (lib.db->GetClass(uid) == ClassID(kLibraryAssetBoss) &&
                std::find(uids.begin(), uids.end(), uid) == uids.end())
                return "library " + std::to_string(l) + " holds the unlisted item object " + std::to_string(uid.Get());
        InterfacePtr<IDocument> scratch(DocumentUtils::NewDocument(PMString("Scratch")));
        IDataBase* into = ::GetDataBase(scratch);
        std::string fault;
        for (const auto& s : lib.saved) {
            UIDList placed(into);
            if (fault.empty() && Utils()->PlaceItems(K2Vector<LibraryAssetID>{s.first}, lib.library,
                                                     PageItemUtils::GetDocumentRoot(into), placed) != kSuccess)
                fault = "the item " + s.second + " of library " + std::to_string(l) + " does not place";
        }
        DocumentUtils::CloseDocument(scratch);
        return fault;
    }

    /// A listed item of a library, or kInvalidLibraryAssetID.
    LibraryAssetID AnyItem(int l)
    {
        const auto& saved = fLibs[l].saved;
        if (saved.empty())
            return kInvalidLibraryAssetID;
        auto it = saved.begin();
        std::advance(it, Pick(static_cast<int>(saved.size())));
        return it->first;
    }

    /// A library command that saves at once, between an undo and the redo; "" when it did as it said.
    std::string LibraryCommand()
    {
        const int l = Pick(2);
        Lib& lib = fLibs[l];
        const LibraryAssetID id = AnyItem(l);
        // A library of more than a few items loses one (libraries stay small).
        switch (id == kInvalidLibraryAssetID ? 0 : lib.saved.size() > 4 ? 1 : Pick(5)) {
        case 1: {
            fLog << " remove" << l;
            if (Utils()->RemoveItems(K2Vector<LibraryAssetID>{id}, lib.library) != kSuccess)
                return "removing the listed item " + lib.saved[id] + " failed";
            lib.saved.erase(id);
            return "";
        }
        case 2: {
            fLog << " transfer" << l << ">" << (1 - l);
            K2Vector<LibraryAssetID> made;
            if (Utils()->TransferItems(K2Vector<LibraryAssetID>{id}, lib.library, fLibs[1 - l].library, &made) !=
                    kSuccess ||
                made.size() != 1)
                return "transferring the listed item " + lib.saved[id] + " failed";
            fLibs[1 - l].saved[made[0]] = lib.saved[id];
            return "";
        }
        case 3: {
            fLog << " rename" << l;
            InterfacePtr<ILibraryItems> items(lib.library, PMIID(IID_ILIBRARYITEMS));
            InterfacePtr<IPMUnknown> asset(items->QueryItem(id));
            InterfacePtr<ILibraryItemName> name(asset, PMIID(IID_ILIBRARYITEMNAME));
            if (!name)
                return "the listed item " + lib.saved[id] + " has no object";
            const std::string renamed = NewText("r").GetUTF8String();
            name->SetName(PMString(WideString::FromUTF8(renamed)));
            if (items->UpdateItem(asset, kTrue, 0) != kSuccess)
                return "saving the renamed item " + lib.saved[id] + " failed";
            lib.saved[id] = renamed;
            return "";
        }
        default: {
            const int d = Pick(2);
            std::vector<UIDRef> items = Items(d);
            if (items.empty())
                items.push_back(PageItemUtils::CreateEmptyFrame(Root(d), PMRectUtils::Make(0, 0, 10, 10)));
            fLog << " add" << d << ">" << l;
            const std::string name = NewText("i").GetUTF8String();
            LibraryAssetID made = kInvalidLibraryAssetID;
            if (Utils()->AddPageItems(UIDList(Any(items)), lib.library, PMString(WideString::FromUTF8(name)),
                                      &made) != kSuccess)
                return "adding an item to library " + std::to_string(l) + " failed";
            lib.saved[made] = name;
            return "";
        }
        }
    }

    /// A change of a library inside a step: metadata of the library or of one of its items.
    void LibraryWork()
    {
        const int l = Pick(2);
        const LibraryAssetID id = Pick(2) ? AnyItem(l) : kInvalidLibraryAssetID;
        InterfacePtr<ILibraryItems> items(fLibs[l].library, PMIID(IID_ILIBRARYITEMS));
        InterfacePtr<IPMUnknown> on(id == kInvalidLibraryAssetID ? items->QueryInterface(PMIID(IID_ILIBRARY))
                                                                 : items->QueryItem(id));
        InterfacePtr<ILibraryMetaData> data(on, PMIID(IID_ILIBRARYMETADATA));
        fLog << " meta" << l << (id == kInvalidLibraryAssetID ? "" : "i");
        data->SetValue(PMString(Pick(2) ? "Package" : "Mark"), PMString(NewText("m")));
    }

    std::vector<UIDRef> Items(int d) const
    {
        std::vector<UIDRef> out;
        InterfacePtr<IHierarchy> root(Root(d), PMIID(IID_IHIERARCHY));
        for (int32 i = 0; root && i < root->GetChildCount(); ++i)
            out.emplace_back(DB(d), root->GetChildUID(i));
        return out;
    }
    std::vector<UIDRef> Stories(int d) const
    {
        std::vector<UIDRef> out;
        InterfacePtr<IStoryList> list(DB(d), DB(d)->GetRootUID(), PMIID(IID_ISTORYLIST));
        for (int32 i = 0; list && i < list->GetUserAccessibleStoryCount(); ++i)
            if (list->GetNthUserAccessibleStoryUID(i).ExistsInDB())
                out.push_back(list->GetNthUserAccessibleStoryUID(i));
        return out;
    }
    std::vector<UID> Styles(int d) const
    {
        std::vector<UID> out;
        InterfacePtr<IStyleTable> table(TextStyleUtils::QueryStyleTable(DB(d)));
        for (int32 i = 0; table && i < table->CountStyles(kParagraphStyle); ++i)
            out.push_back(table->GetNthStyle(kParagraphStyle, i));
        return out;
    }
    std::vector<UIDRef> Tables(int d) const
    {
        std::vector<UIDRef> out;
        for (UID uid : DB(d)->GetUIDs())
            if (DB(d)->GetClass(uid) == ClassID(kTableModelBoss))
                out.emplace_back(DB(d), uid);
        return out;
    }
    AttributeBossList Fill()
    {
        InterfacePtr<ITestValueAttr> attr(CreateObject2<ITestValueAttr>(kRoundTripFill));
        attr->Set(++fCounter);
        AttributeBossList list;
        list.ApplyAttribute(attr);
        return list;
    }
    /// A change of a table of a document by direct calls (a table of its own when it has none): rows
    /// inserted or deleted, a row or cell override set, a row's overrides cleared.
    void TableWork(int d)
    {
        const std::vector<UIDRef> tables = Tables(d);
        if (tables.empty()) {
            fLog << " table" << d;
            TableUtils::CreateTable(TextUtils::CreateStory(DB(d), NewText("c")), 0, 2 + Pick(3), 0, 2);
            return;
        }
        const UIDRef table = Any(tables);
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        InterfacePtr<ITableCommands> cmds(table, PMIID(IID_ITABLECOMMANDS));
        const int32 rows = model->GetTotalRows().count, row = Pick(rows), col = Pick(2);
        switch (Pick(6)) {
        case 0:
        case 1:
            fLog << " rows+" << d;
            cmds->InsertRows(RowRange(row, 1 + Pick(2)), Pick(2) ? Tables::eAfter : Tables::eBefore, 0.0);
            return;
        case 2:
            if (rows > 2) {
                fLog << " rows-" << d;
                cmds->DeleteRows(RowRange(row, 1));
                return;
            }
            break;
        case 3:
            fLog << " cellfill" << d;
            cmds->ApplyCellAttributes(GridArea(row, col, row + 1, col + 1), Fill());
            return;
        case 4: {
            fLog << " rowclear" << d;
            InterfacePtr<ITableAttrModifier> modifier(table, PMIID(IID_ITABLEATTRMODIFIER));
            const AttributeBossList fill = Fill();
            modifier->ClearRowOverrides(RowRange(row, 1), &fill);
            return;
        }
        default:
            break;
        }
        fLog << " rowfill" << d;
        cmds->ApplyRowAttributes(RowRange(row, 1), Fill());
    }
    template <class T>
    T Any(const std::vector<T>& from)
    {
        return from[static_cast<size_t>(Pick(static_cast<int>(from.size())))];
    }

    /// Runs a body as a command of a document, recorded as given.
    static ErrorCode RunCommand(IDataBase* db, ICommand::Undoability undoability, std::function<void()> body)
    {
        RoundTripCmd::Body() = std::move(body);
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kRoundTripCmdBoss));
        cmd->SetItemList(UIDList(UIDRef(db, db->GetRootUID())));
        cmd->SetUndoability(undoability);
        const ErrorCode result = CmdUtils::ProcessCommand(cmd);
        RoundTripCmd::Body() = nullptr;
        return result;
    }

    /// One piece of undoable work in a document: a command of the host.
    void Work(int d)
    {
        const std::vector<UIDRef> items = Items(d), stories = Stories(d), others = Items(1 - d);
        switch (Pick(9)) {
        case 0:
            if (!items.empty()) {
                fLog << " delete" << d;
                PageItemUtils::DeleteItems(UIDList(Any(items)));
                return;
            }
            break;
        case 1:
        case 2:
            if (!stories.empty()) {
                InterfacePtr<ITextModelCmds> cmds(Any(stories), PMIID(IID_ITEXTMODELCMDS));
                InterfacePtr<ITextModel> model(cmds.get(), PMIID(IID_ITEXTMODEL));
                const int32 length = model->TotalLength() - 1; // the story's final CR stays
                InterfacePtr<ICommand> cmd;
                if (length > 0 && Pick(2)) {
                    const int32 start = Pick(length);
                    cmd.reset(cmds->DeleteCmd(start, 1 + Pick(length - start)));
                } else {
                    cmd.reset(cmds->InsertCmd(Pick(length + 1), boost::make_shared<WideString>(NewText("t"))));
                }
                fLog << " edit" << d;
                CmdUtils::ProcessCommand(cmd);
                return;
            }
            break;
        case 3: {
            fLog << " style" << d;
            const std::vector<UID> styles = Styles(d);
            InterfacePtr<ICommand> cmd(TextStyleUtils::CreateStyleCmd(DB(d), kParagraphStyle, PMString(NewText("s")),
                                                                      styles.empty() ? kInvalidUID : Any(styles),
                                                                      AttributeBossList()));
            CmdUtils::ProcessCommand(cmd);
            return;
        }
        case 4: {
            const std::vector<UID> styles = Styles(d);
            if (!stories.empty() && !styles.empty()) {
                fLog << " apply" << d;
                InterfacePtr<ITextModel> model(Any(stories), PMIID(IID_ITEXTMODEL));
                InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(model, 0, model->TotalLength(), Any(styles),
                                                                         ClassID(kParaAttrStrandBoss), kFalse, kFalse,
                                                                         kTrue));
                CmdUtils::ProcessCommand(cmd);
                return;
            }
            break;
        }
        case 6:
        case 7:
            RunCommand(DB(d), ICommand::kRegularUndo, [this, d] { TableWork(d); });
            return;
        case 5:
            if (!others.empty()) {
                fLog << " copy" << (1 - d) << ">" << d;
                const UIDRef item = Any(others);
                const UIDRef parent = Root(d);
                RunCommand(DB(d), ICommand::kRegularUndo, [item, parent] {
                    UIDList copies;
                    PageItemUtils::CopyPageItems(UIDList(item), parent, copies);
                });
                return;
            }
            break;
        default:
            break;
        }
        fLog << " frame" << d;
        PageItemUtils::CreateTextFrame(Root(d), PMRectUtils::Make(0, 0, 100, 40), NewText("f"));
    }

    /// One top-level piece of work, which records a step unless it fails as a whole.
    void Step(const std::vector<int>& steps)
    {
        const int d = Pick(2);
        switch (Pick(6)) {
        case 0: { // a sequence over both documents, its history the first's
            fLog << " [both";
            CmdUtils::SequenceContext sequence;
            Work(d);
            Work(1 - d);
            MaybeLibraryWork();
            if (Pick(2))
                Work(d);
            fLog << "]";
            return;
        }
        case 1: { // a sequence whose nested sequence fails part way; the rest is kept
            fLog << " [part";
            CmdUtils::SequenceContext sequence;
            CmdUtils::ContainNestedSequenceFailures();
            Work(d);
            {
                fLog << " (";
                CmdUtils::SequenceContext nested;
                Work(Pick(2));
                MaybeLibraryWork();
                Work(Pick(2));
                ErrorUtils::PMSetGlobalErrorCode(kFailure);
                fLog << " fails)";
            }
            MaybeLibraryWork();
            Work(d);
            fLog << "]";
            return;
        }
        case 2: { // a sequence that fails as a whole
            fLog << " [fails";
            CmdUtils::SequenceContext sequence;
            Work(d);
            MaybeLibraryWork();
            Work(Pick(2));
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            fLog << "]";
            return;
        }
        case 3: // a command joined to the last step, when that is this document's: a story or table work
            if (!steps.empty() && steps.back() == d) {
                fLog << " join" << d;
                IDataBase* db = DB(d);
                const WideString text = NewText("j");
                if (Pick(2))
                    RunCommand(db, ICommand::kAutoUndo, [this, d] { TableWork(d); });
                else
                    RunCommand(db, ICommand::kAutoUndo, [db, text] { TextUtils::CreateStory(db, text); });
                return;
            }
            break;
        default:
            break;
        }
        if (fCount > 2 && Pick(4) == 0) { // a sequence of a document that changes a library too, or only that
            fLog << " [lib";
            CmdUtils::SequenceContext sequence;
            if (Pick(2))
                Work(d);
            LibraryWork();
            fLog << "]";
            return;
        }
        Work(d);
    }

    /// Library work inside a sequence, now and then, when the round trip has libraries.
    void MaybeLibraryWork()
    {
        if (fCount > 2 && Pick(2))
            LibraryWork();
    }

    /// A change that no history records, between an undo and a redo: direct calls, a command that is
    /// recorded nowhere, or a library command that saves at once. "" unless a library command failed.
    std::string Unrecorded()
    {
        if (fCount > 2 && Pick(2))
            return LibraryCommand();
        const int d = Pick(2);
        switch (Pick(6)) {
        case 4:
        case 5:
            TableWork(d);
            return "";
        case 0:
            fLog << " story" << d;
            TextUtils::CreateStory(DB(d), NewText("d"));
            return "";
        case 1: {
            const std::vector<UIDRef> stories = Stories(d);
            if (!stories.empty()) {
                fLog << " edit" << d;
                InterfacePtr<ITextModel> model(Any(stories), PMIID(IID_ITEXTMODEL));
                model->Insert(0, NewText("e"));
                return "";
            }
            break;
        }
        case 2: {
            const std::vector<UIDRef> others = Items(1 - d);
            if (!others.empty()) {
                fLog << " copy" << (1 - d) << ">" << d;
                const UIDRef item = Any(others), parent = Root(d);
                RunCommand(DB(d), ICommand::kUndoNotRequired, [item, parent] {
                    UIDList copies;
                    PageItemUtils::CopyPageItems(UIDList(item), parent, copies);
                });
                return "";
            }
            break;
        }
        default:
            break;
        }
        fLog << " style" << d;
        InterfacePtr<ICommand> cmd(TextStyleUtils::CreateStyleCmd(DB(d), kParagraphStyle, PMString(NewText("u")),
                                                                  kInvalidUID, AttributeBossList()));
        cmd->SetUndoability(ICommand::kUndoNotRequired);
        CmdUtils::ProcessCommand(cmd);
        return "";
    }

    std::mt19937 fRandom;
    const std::string fFolder;
    /// Documents 0 and 1, and with libraries libraries 0 and 1 (databases 2 and 3).
    const int fCount;
    Doc fDocs[2];
    Lib fLibs[2];
    /// The final saves of the last sequence, while they stand for the databases.
    Saved fLast[4];
    bool fHaveLast = false;
    int fCounter = 0;
    std::ostringstream fLog;
};

TEST(UndoRoundTripTest, UndoingEveryStepGivesTheSavedBytesBackAndRedoingThemGivesTheBytesAfter)
{
    testkit::ScopedHost host;
    HostFactories::Register<RoundTripCmd>(kRoundTripCmdImpl);
    HostFactories::DefineClass(kRoundTripCmdBoss.Get(), "kRoundTripCmdBoss", {{IID_ICOMMAND, kRoundTripCmdImpl}});
    testkit::DefineTestValueAttrs({{kRoundTripFill, "kFillAttr"}});
    const testkit::TempFolder temp("roundtrip");
    for (uint32 seed : {1u, 2u}) {
        RoundTrip trip(seed, temp.Path());
        const Budget budget;
        for (int i = 0; budget.More(i); ++i) {
            const std::string fault = trip.Sequence(i);
            ASSERT_EQ(fault, "") << "seed " << seed;
        }
    }
}

TEST(UndoRoundTripTest, WithLibrariesNoUndoOrRedoLosesWhatTheLibraryCommandsSaved)
{
    testkit::ScopedHost host;
    HostFactories::Register<RoundTripCmd>(kRoundTripCmdImpl);
    HostFactories::DefineClass(kRoundTripCmdBoss.Get(), "kRoundTripCmdBoss", {{IID_ICOMMAND, kRoundTripCmdImpl}});
    testkit::DefineTestValueAttrs({{kRoundTripFill, "kFillAttr"}});
    const testkit::TempFolder temp("roundtrip-libraries");
    for (uint32 seed : {3u, 4u}) {
        RoundTrip trip(seed, temp.Path(), true);
        const Budget budget;
        for (int i = 0; budget.More(i); ++i) {
            const std::string fault = trip.Sequence(i);
            ASSERT_EQ(fault, "") << "seed " << seed;
        }
        ASSERT_EQ(trip.Finish(), "") << "seed " << seed;
    }
}

} // namespace
