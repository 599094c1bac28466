#pragma once
#include "AttributeCodeNames.h"
#include "CmdUtils.h"
#include "IHierarchy.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingIntDataList.h"
#include "IUIDData.h"
#include "PageItemUtils.h"
#include "PassStandIns.h"
#include "StylingTestSupport.h"

/// Page items with text and text types, and the plug-ins' stand-ins around the engine.
class PageItemStylingTest : public StylingTest
{
protected:
    void SetUp() override
    {
        StylingTest::SetUp();
        PassStandIns::Define();
    }
    /// A text frame on the page whose text has one paragraph style and whose content has a text type.
    UIDRef Frame(const std::string& type, const std::string& style = "Body", PMReal top = 0)
    {
        const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(fDb),
                                                            PMRectUtils::Make(0, top, 100, top + 40), W("one\rtwo"));
        if (!type.empty())
            PassStandIns::SetTextType(frame, type);
        InterfacePtr<ITextModel> story(StoryOf(frame));
        // The text "one\rtwo" holds two paragraphs, so two style names are given.
        StyleParagraphs(story, {style, style});
        return frame;
    }
    UIDRef Content(const UIDRef& frame)
    {
        InterfacePtr<IHierarchy> hier(frame);
        // Child 0 of the frame's hierarchy is taken as the content item that carries the text and
        // the text type.
        return UIDRef(fDb, hier->GetChildUID(0));
    }
    ITextModel* StoryOf(const UIDRef& frame)
    {
        InterfacePtr<IMultiColumnTextFrame> text(Content(frame), PMIID(IID_IMULTICOLUMNTEXTFRAME));
        // The caller owns the returned model; Frame and StyleOf wrap it in InterfacePtr.
        return text->QueryTextModel();
    }
    std::string StyleOf(const UIDRef& frame)
    {
        InterfacePtr<ITextModel> story(StoryOf(frame));
        return ParaStyles(story).front();
    }
    ErrorCode Pass(const UIDRef& source, const UIDList& targets,
                   const K2Vector<int32>& codes = {AttributeCodes::kParagraphStyles})
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kQvStyling_PassElementStyleCmdBoss)));
        EXPECT_TRUE(cmd);
        InterfacePtr<IUIDData> data(cmd, PMIID(IID_IUIDDATA));
        data->Set(source);
        InterfacePtr<IQvStylingIntDataList> list(cmd, PMIID(IID_IQVSTYLINGINTDATALIST));
        list->SetCodes(codes);
        cmd->SetItemList(targets);
        // The error code is returned so that a test can check a failing pass directly, not only
        // through the expectations above.
        return CmdUtils::ProcessCommand(cmd);
    }
    UIDList List(std::initializer_list<UIDRef> items)
    {
        UIDList list(fDb);
        for (const UIDRef& i : items)
            list.Append(i.GetUID());
        return list;
    }
};

