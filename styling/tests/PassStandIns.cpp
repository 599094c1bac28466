#include "PassStandIns.h"

#include "CmdUtils.h"
#include "ForeignPlugIns.h"
#include "Command.h"
#include "HostFactories.h"
#include "IAttributeStrand.h"
#include "IBoolData.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvCreateCmd2PassStyle.h"
#include "IQvStylingIntDataList.h"
#include "ISession.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "ITextTypeData.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "TextIDs.h"
#include "TextStrandIDs.h"
#include "TextStyleUtils.h"

#include <algorithm>

namespace {

class TestPassFactory : public CPMUnknown<IQvCreateCmd2PassStyle>
{
public:
    explicit TestPassFactory(IPMUnknown* boss) : CPMUnknown<IQvCreateCmd2PassStyle>(boss) {}
    // The UIDRef is ignored: every item with this factory gets the same test command.
    ICommand* CreatePassStyleCmd(const UIDRef&) override
    {
        return CmdUtils::CreateCommand(ClassID(PassStandIns::kTestPassCmdBoss));
    }
};

/// The story of a text frame's content item, or of the first one under an item.
ITextModel* QueryStoryUnder(const UIDRef& item, int32 depth = 0)
{
    InterfacePtr<IMultiColumnTextFrame> frame(item, PMIID(IID_IMULTICOLUMNTEXTFRAME));
    if (frame)
        return frame->QueryTextModel();
    InterfacePtr<IHierarchy> hier(item, PMIID(IID_IHIERARCHY));
    // Depth-first search of the children, stopping at 16 levels; the first subtree that holds a
    // text frame wins.
    for (int32 i = 0; hier && depth < 16 && i < hier->GetChildCount(); ++i)
        if (ITextModel* story = QueryStoryUnder(UIDRef(item.GetDataBase(), hier->GetChildUID(i)), depth + 1))
            return story;
    return nullptr;
}

class TestPassCmd : public Command
{
public:
    explicit TestPassCmd(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        InterfacePtr<IUIDData> source(this, PMIID(IID_IUIDDATA));
        InterfacePtr<IBoolData> whole(this, PMIID(IID_IBOOLDATA));
        InterfacePtr<IQvStylingIntDataList> codes(this, PMIID(IID_IQVSTYLINGINTDATALIST));
        const K2Vector<int32> held = codes->GetCodes();
        // Nothing happens unless the code list holds 71 and at least one target is listed.
        if (std::find(held.begin(), held.end(), 71) == held.end() || fItemList.IsEmpty())
            return;
        const UIDRef from = source->GetRef();
        // With the whole-item flag, the source's children are searched; without it, only the
        // source itself can be the frame.
        InterfacePtr<ITextModel> sourceStory(whole->GetBool() ? QueryStoryUnder(from)
                                                              : static_cast<ITextModel*>(nullptr));
        if (!whole->GetBool()) {
            InterfacePtr<IMultiColumnTextFrame> frame(from, PMIID(IID_IMULTICOLUMNTEXTFRAME));
            if (frame)
                sourceStory.reset(frame->QueryTextModel());
        }
        // Only the first target is styled, even when more are listed.
        InterfacePtr<IMultiColumnTextFrame> target(fItemList.GetRef(0), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        if (!sourceStory || !target)
            return;
        InterfacePtr<ITextModel> targetStory(target->QueryTextModel());
        InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(
            sourceStory->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        // The style at position 0 of the source's paragraph strand, that of its first paragraph,
        // is applied from 0 to the target's total length.
        InterfacePtr<ICommand> apply(TextStyleUtils::ApplyStyleCmd(targetStory, 0, targetStory->TotalLength(),
                                                                   paras->GetStyleUID(0),
                                                                   ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
        CmdUtils::ProcessCommand(apply);
    }
    PMString* CreateName() override { return new PMString("TestPassCmd", PMString::kDontTranslateDuringCall); }
};

} // namespace

namespace PassStandIns {

void Define()
{
    using namespace HostFactories;
    // Both classes get the text type here and the factory below, so an item of either kind can
    // make the test command.
    testkit::DefineTextTypeStandIn<ITextTypeData, QvTextType>({kMultiColumnItemBoss, kImageItemBoss});
    Register<TestPassFactory>(kTestPassFactoryImpl);
    Register<TestPassCmd>(kTestPassCmdImpl);
    // The command boss carries the source UID, the whole-item flag and the style codes, which are
    // the interfaces that Do queries.
    DefineClass(kTestPassCmdBoss, "kTestPassCmdBoss",
                {{IID_ICOMMAND, kTestPassCmdImpl},
                 {IID_IUIDDATA, kUIDDataImpl},
                 {IID_IBOOLDATA, kBoolDataImpl},
                 {IID_IQVSTYLINGINTDATALIST, kQvStylingIntDataListImpl}});
    ObjectModel& om = ObjectModel::Instance();
    for (uint32 cls : {uint32(kMultiColumnItemBoss), uint32(kImageItemBoss)}) {
        om.AddInterfaceToClass(ClassID(cls), PMIID(IID_IQVCREATECMD2PASSSTYLE), ImplementationID(kTestPassFactoryImpl));
    }
}

void SetTextType(const UIDRef& item, const std::string& name)
{
    // An item without its own text type gets it written to the text frame that the text-frame
    // utilities find at index 0 of its hierarchy.
    InterfacePtr<ITextTypeData> own(item, PMIID(ITextTypeData::kDefaultIID));
    if (!own) {
        InterfacePtr<IHierarchy> hier(item, PMIID(IID_IHIERARCHY));
        InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
        own.reset(static_cast<ITextTypeData*>(
            UIDRef(item.GetDataBase(), frames->GetTextFrameUID(hier, 0)).Instantiate(PMIID(ITextTypeData::kDefaultIID))));
    }
    // If neither item has the interface, the call does nothing.
    if (own)
        own->SetTextType(QvTextType(WideString::FromUTF8(name), kFalse));
}

} // namespace PassStandIns
