#pragma once
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IBoolData.h"
#include "IDocument.h"
#include "IQvStylingIntDataList.h"
#include "ITextWrap.h"
#include "IUIDData.h"
#include "InterfacePtr.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

/// Loads QvStyling and Gildens through the host's loader and opens one document of the given name, whose
/// database and root the tests build in.
class GildensDocumentTest : public ::testing::Test
{
protected:
    explicit GildensDocumentTest(const char* name) : fName(name) {}

    testkit::ScopedHost host;
    InterfacePtr<IDocument> doc;
    IDataBase* db = nullptr;
    UIDRef root;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Host::LoadPlugIn(QVSTYLING_MODULE, error)) << error;
        ASSERT_TRUE(Host::LoadPlugIn(GILDENS_MODULE, error)) << error;
        NewDocument();
    }
    void TearDown() override { DocumentUtils::CloseDocument(doc); }

    /// Processes a pass command of the class inside a sequence, as the engine does, with the source, the
    /// targets, the codes and, when given, the whole-item flag; the sequence's state. The command itself
    /// reports no failure.
    ErrorCode PassInSequence(ClassID cls, const UIDRef& source, const UIDList& targets, const K2Vector<int32>& codes,
                             std::optional<int16> wholeItem = std::nullopt)
    {
        CmdUtils::SequenceContext seq;
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(cls));
        EXPECT_TRUE(cmd);
        if (!cmd)
            return kFailure;
        InterfacePtr<IQvStylingIntDataList>(cmd, PMIID(IID_IQVSTYLINGINTDATALIST))->SetCodes(codes);
        InterfacePtr<IUIDData>(cmd, PMIID(IID_IUIDDATA))->Set(source);
        if (wholeItem)
            InterfacePtr<IBoolData>(cmd, PMIID(IID_IBOOLDATA))->Set(*wholeItem);
        cmd->SetItemList(targets);
        EXPECT_EQ(CmdUtils::ProcessCommand(cmd), kSuccess) << "a pass command reports no failure";
        fLastPassName = cmd->GetName();
        return seq.GetState();
    }
    /// The name of the pass command processed last.
    const PMString& LastPassName() const { return fLastPassName; }

    /// Gives an item's text wrap the mode, side, contour and offsets offset to offset + 3.
    void SetWrap(const UIDRef& item, int32 mode, int32 side, PMReal offset, int32 contour)
    {
        InterfacePtr<ITextWrap> wrap(item, PMIID(IID_ITEXTWRAP));
        CmdUtils::SequenceContext seq;
        wrap->SetMode(mode);
        wrap->SetSide(side);
        wrap->SetOffsets(offset, offset + 1, offset + 2, offset + 3);
        wrap->SetContourType(contour);
    }
    /// An item's text wrap: mode, side, the four offsets and the contour.
    std::string Wrap(const UIDRef& item)
    {
        InterfacePtr<ITextWrap> wrap(item, PMIID(IID_ITEXTWRAP));
        std::string out = std::to_string(wrap->GetMode()) + " " + std::to_string(wrap->GetSide());
        for (int32 k = 0; k < 4; ++k)
            out += " " + std::to_string(static_cast<int32>(wrap->GetOffset(k, kTrue)));
        return out + " " + std::to_string(wrap->GetContourType());
    }

    /// Closes the document and opens a new one of the same name.
    void RenewDocument()
    {
        DocumentUtils::CloseDocument(doc);
        NewDocument();
    }

private:
    void NewDocument()
    {
        doc.reset(DocumentUtils::NewDocument(PMString(fName)));
        db = ::GetDataBase(doc);
        root = PageItemUtils::GetDocumentRoot(db);
    }

    const char* fName;
    PMString fLastPassName;
};
