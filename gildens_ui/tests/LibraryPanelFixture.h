#pragma once
#include "CAlert.h"
#include "DocumentUtils.h"
#include "Host.h"
#include "IApplication.h"
#include "IControlView.h"
#include "IDocument.h"
#include "IHierarchy.h"
#include "ILibrary.h"
#include "ILibraryItems.h"
#include "IListSelection.h"
#include "IPanelControlData.h"
#include "IPanelMgr.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "SystemBeep.h"
#include "TableFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

/// Starts the host, loads QvStyling and GildensUI through the host's loader and opens two libraries in a
/// temporary folder: "Packages" with the items "A", "B" and "C" (a text frame each) and "More" with "Far".
/// The host opens a library panel for each. A layout document with one text frame is in front.
class LibraryPanelTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
    const testkit::TempFolder temp{"gildenspanel"};
    const std::string folder = temp.Path();
    InterfacePtr<ILibraryManager> manager;
    InterfacePtr<ILibrary> library, second;
    InterfacePtr<IDocument> doc;
    UIDRef target;
    LibraryAssetID a = kInvalidLibraryAssetID, b = kInvalidLibraryAssetID, c = kInvalidLibraryAssetID,
                   far = kInvalidLibraryAssetID;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Host::LoadPlugIn(QVSTYLING_MODULE, error)) << error;
        ASSERT_TRUE(Host::LoadPlugIn(GILDENSUI_MODULE, error)) << error;
        manager.reset(LibraryUtils::QueryLibraryManager());
        InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
        ASSERT_TRUE(manager && cmdUtils);
        ILibrary* made = nullptr;
        ASSERT_EQ(manager->CreateLibrary(IDFile(folder + "/Packages.pglb"), &made), kSuccess);
        library.reset(made);
        ASSERT_EQ(manager->CreateLibrary(IDFile(folder + "/More.pglb"), &made), kSuccess);
        second.reset(made);
        doc.reset(DocumentUtils::NewDocument(PMString("Layout")));
        const UIDRef root = PageItemUtils::GetDocumentRoot(::GetDataBase(doc));
        const UIDRef frame = PageItemUtils::CreateTextFrame(root, PMRectUtils::Make(0, 0, 100, 50), WideString("T"), 1, 0);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), library, PMString("A"), &a), kSuccess);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), library, PMString("B"), &b), kSuccess);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), library, PMString("C"), &c), kSuccess);
        ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), second, PMString("Far"), &far), kSuccess);
        target = frame;
        CAlert::ClearRecord();
        SystemBeepRecord::Reset();
    }
    void TearDown() override
    {
        if (doc)
            DocumentUtils::CloseDocument(doc);
        doc.reset();
        second.reset();
        library.reset();
        manager.reset();
    }

    static InterfacePtr<IPanelMgr> Panels()
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        return InterfacePtr<IPanelMgr>(app ? app->QueryPanelManager() : nullptr);
    }
    /// The panel of the n-th open library (borrowed).
    static IControlView* Panel(int32 n) { return Panels()->GetPanelFromWidgetID(WidgetID(0x8665 + uint32(n))); }
    static IControlView* List(IControlView* panel)
    {
        InterfacePtr<IPanelControlData> data(panel, PMIID(IID_IPANELCONTROLDATA));
        return data ? data->FindWidget(kLibraryItemListWidgetID, 9999) : nullptr;
    }
    /// A row of a panel's item list (borrowed).
    static IControlView* Row(IControlView* panel, int32 index)
    {
        InterfacePtr<IPanelControlData> rows(List(panel), PMIID(IID_IPANELCONTROLDATA));
        return rows ? rows->GetWidget(index) : nullptr;
    }
    /// Selects rows of a panel's item list, as a user clicks them.
    static void Select(IControlView* panel, K2Vector<int32> rows)
    {
        InterfacePtr<IListSelection> selection(List(panel), PMIID(IID_ILISTSELECTION));
        ASSERT_TRUE(selection);
        selection->Select(rows);
    }
    UIDRef ItemRef(ILibrary* lib, LibraryAssetID id) const
    {
        InterfacePtr<ILibraryItems> items(lib, PMIID(IID_ILIBRARYITEMS));
        return UIDRef(::GetDataBase(lib), items ? items->GetItemUID(id) : kInvalidUID);
    }
};
