#include "CmdUtils.h"
#include "Command.h"
#include "DataBase.h"
#include "DocumentUtils.h"
#include "ErrorUtils.h"
#include "HostFactories.h"
#include "IHierarchy.h"
#include "IStoryList.h"
#include "IStyleTable.h"
#include "ITextModel.h"
#include "ITextModelCmds.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TextStrandIDs.h"
#include "TextStyleUtils.h"
#include "TextUtils.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Sequences per run: fewer under the sanitizers, which run the same code several times slower.
#if defined(__SANITIZE_ADDRESS__)
#define ROUND_TRIP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROUND_TRIP_SANITIZED 1
#endif
#endif

namespace {

#ifdef ROUND_TRIP_SANITIZED
constexpr int kSequences = 200;
#else
constexpr int kSequences = 3000;
#endif
/// Sequences on one pair of documents before the next pair starts (documents stay small).
constexpr int kSequencesPerPair = 10;

const ClassID kRoundTripCmdBoss(0x7E601);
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
    /// The bytes with the header's next UID blanked.
    std::vector<uint8> WithoutNext() const
    {
        std::vector<uint8> out = bytes;
        for (size_t i = 12; i < 16 && i < out.size(); ++i)
            out[i] = 0;
        return out;
    }
    const std::map<uint32, Object>& Objects() const
    {
        if (!fParsed) {
            fParsed = true;
            size_t at = 16;
            for (uint32 n = Take(at); n > 0; --n) {
                const uint32 uid = Take(at);
                Object& o = fObjects[uid];
                o.cls = Take(at);
                for (uint32 k = Take(at); k > 0; --k) {
                    const uint32 id = Take(at), len = Take(at);
                    o.records[id] = std::string(bytes.begin() + at, bytes.begin() + at + len);
                    at += len;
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

/// One document of the round trip, and the highest next UID any of its saves showed.
struct Doc
{
    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
    uint32 highestNext = 0;
};

/// Random undoable work on two documents, undone and redone whole, with changes no history records in
/// between. Deterministic for a seed.
class RoundTrip
{
public:
    RoundTrip(uint32 seed, std::string folder) : fRandom(seed), fFolder(std::move(folder)) { NewPair(); }
    ~RoundTrip()
    {
        for (Doc& d : fDocs)
            DocumentUtils::CloseDocument(d.doc);
    }

    /// Runs one sequence; "" when every check held, else what failed and the work that led to it.
    std::string Sequence(int index)
    {
        fLog.str("");
        fLog << "sequence " << index << ":";
        if (index > 0 && index % kSequencesPerPair == 0)
            NewPair();
        Saved before[2], after[2], undone[2], between[2], redone[2];
        std::string fault;
        // The last sequence's final saves stand for this one's first: clearing a history or reopening changes
        // no saved byte.
        for (int d = 0; d < 2 && fault.empty(); ++d)
            if (fHaveLast)
                before[d] = fLast[d];
            else
                fault = Save(d, before[d]);

        // The steps, each recorded in one document's history: the order to undo them in.
        std::vector<int> steps;
        for (int n = 1 + Pick(4); n > 0; --n) {
            const int counts[2] = {CmdUtils::CountUndoSteps(fDocs[0].db), CmdUtils::CountUndoSteps(fDocs[1].db)};
            Step(steps);
            for (int d = 0; d < 2; ++d) {
                const int grew = CmdUtils::CountUndoSteps(fDocs[d].db) - counts[d];
                if (grew < 0 || grew > 1)
                    return Fail("the history of document " + std::to_string(d) + " grew by " + std::to_string(grew));
                if (grew)
                    steps.push_back(d);
            }
        }
        for (int d = 0; d < 2 && fault.empty(); ++d)
            fault = Save(d, after[d]);

        for (auto it = steps.rbegin(); it != steps.rend() && fault.empty(); ++it)
            if (CmdUtils::Undo(fDocs[*it].db) != kSuccess)
                fault = "an undo failed";
        for (int d = 0; d < 2 && fault.empty(); ++d) {
            fault = Save(d, undone[d]);
            if (fault.empty() && !FirstDifference(before[d], undone[d]).empty())
                fault = "undoing every step of document " + std::to_string(d) +
                        " did not give its saved bytes back: " + FirstDifference(before[d], undone[d]);
        }

        const bool changesBetween = fault.empty() && Pick(3) > 0;
        if (changesBetween) {
            fLog << " | between:";
            for (int n = 1 + Pick(3); n > 0; --n)
                Unrecorded();
        }
        for (int d = 0; d < 2 && fault.empty(); ++d)
            if (changesBetween)
                fault = Save(d, between[d]);
            else
                between[d] = undone[d];

        for (auto it = steps.begin(); it != steps.end() && fault.empty(); ++it)
            if (CmdUtils::Redo(fDocs[*it].db) != kSuccess)
                fault = "a redo failed";
        for (int d = 0; d < 2 && fault.empty(); ++d) {
            fault = Save(d, redone[d]);
            const std::string wrong = changesBetween ? CheckRedone(before[d], after[d], between[d], redone[d])
                                                     : FirstDifference(after[d], redone[d]);
            if (fault.empty() && !wrong.empty())
                fault = "redoing every step of document " + std::to_string(d) + ": " + wrong;
        }
        if (!fault.empty())
            return Fail(fault);
        fLast[0] = redone[0];
        fLast[1] = redone[1];
        fHaveLast = true;

        // Now and then the history goes, or a document is saved, closed and opened again.
        switch (Pick(12)) {
        case 0:
            fLog << " | clear history";
            CmdUtils::ClearHistory(fDocs[Pick(2)].db);
            break;
        case 1:
            fault = Reopen(Pick(2));
            break;
        default:
            break;
        }
        return fault.empty() ? "" : Fail(fault);
    }

private:
    int Pick(int n) { return static_cast<int>(fRandom() % static_cast<uint32>(n)); }
    std::string Fail(const std::string& fault) const { return fault + "\n  " + fLog.str(); }
    IDataBase* DB(int d) const { return fDocs[d].db; }
    UIDRef Root(int d) const { return PageItemUtils::GetDocumentRoot(DB(d)); }
    WideString NewText(const char* kind) { return WideString::FromUTF8(kind + std::to_string(++fCounter)); }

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

    /// Takes a document's save; a fault when its next UID lies below an earlier save's.
    std::string Save(int d, Saved& saved)
    {
        saved = Saved::Of(DB(d));
        if (saved.Next() < fDocs[d].highestNext)
            return "document " + std::to_string(d) + " saved the next UID " + std::to_string(saved.Next()) +
                   " after " + std::to_string(fDocs[d].highestNext);
        fDocs[d].highestNext = saved.Next();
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
        switch (Pick(7)) {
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
                Work(Pick(2));
                ErrorUtils::PMSetGlobalErrorCode(kFailure);
                fLog << " fails)";
            }
            Work(d);
            fLog << "]";
            return;
        }
        case 2: { // a sequence that fails as a whole
            fLog << " [fails";
            CmdUtils::SequenceContext sequence;
            Work(d);
            Work(Pick(2));
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
            fLog << "]";
            return;
        }
        case 3: // a command joined to the last step, when that is this document's
            if (!steps.empty() && steps.back() == d) {
                fLog << " join" << d;
                IDataBase* db = DB(d);
                const WideString text = NewText("j");
                RunCommand(db, ICommand::kAutoUndo, [db, text] { TextUtils::CreateStory(db, text); });
                return;
            }
            break;
        default:
            break;
        }
        Work(d);
    }

    /// A change that no history records, between an undo and a redo: direct calls, or a command that is
    /// recorded nowhere.
    void Unrecorded()
    {
        const int d = Pick(2);
        switch (Pick(4)) {
        case 0:
            fLog << " story" << d;
            TextUtils::CreateStory(DB(d), NewText("d"));
            return;
        case 1: {
            const std::vector<UIDRef> stories = Stories(d);
            if (!stories.empty()) {
                fLog << " edit" << d;
                InterfacePtr<ITextModel> model(Any(stories), PMIID(IID_ITEXTMODEL));
                model->Insert(0, NewText("e"));
                return;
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
                return;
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
    }

    std::mt19937 fRandom;
    const std::string fFolder;
    Doc fDocs[2];
    /// The final saves of the last sequence, while they stand for the documents.
    Saved fLast[2];
    bool fHaveLast = false;
    int fCounter = 0;
    std::ostringstream fLog;
};

TEST(UndoRoundTripTest, UndoingEveryStepGivesTheSavedBytesBackAndRedoingThemGivesTheBytesAfter)
{
    testkit::ScopedHost host;
    HostFactories::Register<RoundTripCmd>(kRoundTripCmdImpl);
    HostFactories::DefineClass(kRoundTripCmdBoss.Get(), "kRoundTripCmdBoss", {{IID_ICOMMAND, kRoundTripCmdImpl}});
    const testkit::TempFolder temp("roundtrip");
    for (uint32 seed : {1u, 2u}) {
        RoundTrip trip(seed, temp.Path());
        for (int i = 0; i < kSequences / 2; ++i) {
            const std::string fault = trip.Sequence(i);
            ASSERT_EQ(fault, "") << "seed " << seed;
        }
    }
}

} // namespace
