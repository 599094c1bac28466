#include "Command.h"
#include "CommandSequenceGuard.h"
#include "ErrorUtils.h"
#include "ICalcenzaFormulaUtils.h"
#include "IDocument.h"
#include "ISession.h"
#include "IStoryList.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "ITextThreadHierarchy.h"
#include "ITextThreadOwner.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

/// Recomputes every formula of a document: one nested update command per table that has formulas, in
/// one sequence; stops at the first table whose update fails.
class CalcenzaUpdateAllFormulasCmd : public Command
{
public:
    explicit CalcenzaUpdateAllFormulasCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        if (!utils || fItemList.IsEmpty())
            return;
        const UIDRef documentRef = fItemList.GetRef(0);
        InterfacePtr<IStoryList> stories(documentRef, PMIID(IID_ISTORYLIST));
        if (!stories)
            return;

        CommandSequenceGuard sequence;
        const int32 count = stories->GetUserAccessibleStoryCount();
        for (int32 n = 0; n < count; ++n) {
            const UIDRef story = stories->GetNthUserAccessibleStoryUID(n);
            InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
            InterfacePtr<ITextThreadHierarchy> owners(story, PMIID(IID_ITEXTTHREADHIERARCHY));
            if (!text || !owners)
                continue;
            for (UID owner = story.GetUID(); owner != kInvalidUID; owner = owners->GetNextOwner(owner)) {
                const UIDRef ownerRef(story.GetDataBase(), owner);
                InterfacePtr<ITextThreadOwner> threads(ownerRef, PMIID(IID_ITEXTTHREADOWNER));
                InterfacePtr<ITableModel> table(threads.get(), PMIID(IID_ITABLEMODEL));
                if (!table)
                    continue;
                const GridArea body = table->GetBodyArea();
                if (!utils->AreaHasFormulas(ownerRef, body))
                    continue;
                if (utils->ProcessUpdateFormulaCmd(ownerRef, body, -1, -1) != kSuccess) {
                    // The failed update has taken back its own changes; with its error left set the host
                    // would also roll back the tables updated before it, which keep their results.
                    ErrorUtils::PMSetGlobalErrorCode(kSuccess);
                    return;
                }
            }
        }
    }

    void DoNotify() override {}

    PMString* CreateName() override
    {
        PMString* name = new PMString("UpdateAllFormulaCmd");
        name->Translate();
        return name;
    }
};

CREATE_PMINTERFACE(CalcenzaUpdateAllFormulasCmd, kCalcenzaUpdateAllFormulasCmdImpl);
