/*
 * Tests host widgets and UI services: observer messages from radio groups and drop-down lists,
 * parent lookup in widget trees, an edit box that refuses to give up focus, queued alert answers,
 * the active context, resource file parsing and shortcut text. The UiTest fixture starts the host
 * and defines a logging observer and an edit box whose handler keeps focus while empty. Add and
 * NewPanel build widget trees by class ID. A second anonymous namespace holds its own fixture for
 * library panels, the save dialog, key actions and right clicks.
 */
#include "CActionComponent.h"
#include "CAlert.h"
#include "CEventHandler.h"
#include "CObserver.h"
#include "DVEditBoxEventHandler.h"
#include "DocumentUtils.h"
#include "FileUtils.h"
#include "Host.h"
#include "HostFactories.h"
#include "IActionFilter.h"
#include "IActionManager.h"
#include "IActiveContext.h"
#include "IApplication.h"
#include "IContextMenuMgr.h"
#include "IControlView.h"
#include "IDocument.h"
#include "IDropDownListController.h"
#include "IEvent.h"
#include "IKeyEventInfo.h"
#include "ILibrary.h"
#include "ILibraryItemRow.h"
#include "ILibraryItems.h"
#include "ILibraryView.h"
#include "IListSelection.h"
#include "IPanelControlData.h"
#include "IPanelMgr.h"
#include "ISaveFileDialog.h"
#include "ISelectionManager.h"
#include "ISession.h"
#include "IShortcutContext.h"
#include "IShortcutUtils.h"
#include "IStringListControlData.h"
#include "ISubject.h"
#include "ITextControlData.h"
#include "ITextEditSelection.h"
#include "ITriStateControlData.h"
#include "IViewUtils.h"
#include "IWidgetParent.h"
#include "IWindow.h"
#include "IWindowUtils.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "ObjectModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "UIResources.h"

#include <cstdio>
#include <fstream>
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Each boss shares its number with its implementation; Register takes one and DefineClass the
// other.
enum : uint32 {
    kRecorderBoss = 0x7E501,
    kStubbornEditBoxBoss = 0x7E502,
    kRecorderImpl = 0x7E501,
    kStubbornHandlerImpl = 0x7E502,
};

/// Records the changes of the widgets it is attached to.
class Recorder : public CObserver
{
public:
    explicit Recorder(IPMUnknown* boss) : CObserver(boss) {}
    // Each record holds the subject's widget ID (0 when the subject is not a control view), the
    // change class and the protocol, so a test can compare the whole log to one list.
    void Update(const ClassID& change, ISubject* subject, const PMIID& protocol, void*) override
    {
        InterfacePtr<IControlView> view(subject, PMIID(IID_ICONTROLVIEW));
        seen.push_back({view ? view->GetWidgetID().Get() : 0, change.Get(), protocol.Get()});
    }
    std::vector<std::vector<uint32>> seen;
};

/// An edit box handler that keeps the focus while the box is empty.
class StubbornHandler : public DVEditBoxEventHandler
{
public:
    using DVEditBoxEventHandler::DVEditBoxEventHandler;
    // Returns false while the box is empty or has no text data, so the focus stays; any text lets
    // it go.
    bool16 WillGiveUpKeyFocus() override
    {
        InterfacePtr<ITextControlData> text(this, PMIID(IID_ITEXTCONTROLDATA));
        return text && !text->GetString().IsEmpty();
    }
};

class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        HostFactories::Register<Recorder>(kRecorderImpl);
        HostFactories::Register<StubbornHandler>(kStubbornHandlerImpl);
        HostFactories::DefineClass(kRecorderBoss, "kRecorderBoss", {{IID_IOBSERVER, kRecorderImpl}});
        // Built on kEditBoxWidgetBoss, so the box keeps the edit-box data, and the event handler
        // is the one interface replaced.
        HostFactories::DefineClass(kStubbornEditBoxBoss, "kStubbornEditBoxBoss",
                                   {{IID_IEVENTHANDLER, kStubbornHandlerImpl}}, kEditBoxWidgetBoss);
    }
    void TearDown() override { Host::Stop(); }

    /// A new widget of a class with an ID, added to a panel.
    IControlView* Add(IPanelControlData* panel, uint32 cls, uint32 id, int32 group = 0)
    {
        InterfacePtr<IControlView> w(static_cast<IControlView*>(CreateObject(ClassID(cls), PMIID(IID_ICONTROLVIEW))));
        EXPECT_TRUE(w);
        w->SetWidgetID(WidgetID(id));
        w->SetGroup(group);
        panel->AddWidget(w);
        return w.get();
    }
    static InterfacePtr<IPanelControlData> NewPanel()
    {
        return InterfacePtr<IPanelControlData>(
            static_cast<IPanelControlData*>(CreateObject(ClassID(kPanelWidgetBoss), PMIID(IID_IPANELCONTROLDATA))));
    }
};

TEST_F(UiTest, RadioGroupsAndListsNotifyTheirObservers)
{
    InterfacePtr<IPanelControlData> panel = NewPanel();
    InterfacePtr<IPanelControlData> nested(static_cast<IPanelControlData*>(
        Add(panel, kPanelWidgetBoss, 1)->QueryInterface(PMIID(IID_IPANELCONTROLDATA))));
    // a and b share group 1 and exclude each other; other sits alone in group 2.
    IControlView* a = Add(nested, kRadioButtonWidgetBoss, 10, 1);
    IControlView* b = Add(nested, kRadioButtonWidgetBoss, 11, 1);
    IControlView* other = Add(nested, kRadioButtonWidgetBoss, 12, 2);
    IControlView* list = Add(nested, kDropDownListWidgetBoss, 20);
    // With 0 the search stays among the panel's own children; with 1 it reaches into the nested
    // panel.
    EXPECT_EQ(panel->FindWidget(WidgetID(11), 0), nullptr);
    EXPECT_EQ(panel->FindWidget(WidgetID(11), 1), b);

    InterfacePtr<IObserver> recorder(static_cast<IObserver*>(CreateObject(ClassID(kRecorderBoss), PMIID(IID_IOBSERVER))));
    // Recorder hears only tri-state changes of a and b and string-list changes of the list; other
    // is not watched.
    for (IControlView* w : {a, b})
        InterfacePtr<ISubject>(w, PMIID(IID_ISUBJECT))
            ->AttachObserver(recorder, PMIID(IID_ITRISTATECONTROLDATA), PMIID(IID_IOBSERVER));
    InterfacePtr<ISubject>(list, PMIID(IID_ISUBJECT))
        ->AttachObserver(recorder, PMIID(IID_ISTRINGLISTCONTROLDATA), PMIID(IID_IOBSERVER));

    InterfacePtr<ITriStateControlData> sa(a, PMIID(IID_ITRISTATECONTROLDATA)), sb(b, PMIID(IID_ITRISTATECONTROLDATA)),
        so(other, PMIID(IID_ITRISTATECONTROLDATA));
    // other is selected first, so the check below shows that selecting in group 1 leaves group 2
    // alone.
    so->SetState(ITriStateControlData::kSelected, kTrue, kFalse);
    sa->SetState(ITriStateControlData::kSelected);
    // Selecting b deselects a in the same group, which logs a false-state message for 10 before
    // the true-state message for 11.
    sb->SetState(ITriStateControlData::kSelected);
    EXPECT_FALSE(sa->IsSelected());
    EXPECT_TRUE(sb->IsSelected());
    EXPECT_TRUE(so->IsSelected()); // another group

    InterfacePtr<IStringListControlData> entries(list, PMIID(IID_ISTRINGLISTCONTROLDATA));
    InterfacePtr<IDropDownListController> chosen(list, PMIID(IID_IDROPDOWNLISTCONTROLLER));
    InterfacePtr<ITextControlData> text(list, PMIID(IID_ITEXTCONTROLDATA));
    entries->AddString(PMString("x"));
    entries->AddString(PMString("y"));
    chosen->Select(1, kTrue, kFalse);
    EXPECT_EQ(text->GetString().GetUTF8String(), "y");
    // Index 5 is past the two entries, so nothing is selected and GetSelected gives -1.
    chosen->Select(5);
    EXPECT_EQ(chosen->GetSelected(), -1);
    // Setting the text to an existing entry selects that entry.
    text->SetString(PMString("x"));
    EXPECT_EQ(chosen->GetSelected(), 0);

    sb->SetState(ITriStateControlData::kMixed);
    sb->SetState(ITriStateControlData::kSelected);

    // Selecting a logs 10 true. The two popup-change entries come from the three list calls above,
    // and the mixed and selected states of b close the log.
    const std::vector<std::vector<uint32>> expected = {
        {10, kTrueStateMessage, IID_ITRISTATECONTROLDATA},
        {10, kFalseStateMessage, IID_ITRISTATECONTROLDATA},
        {11, kTrueStateMessage, IID_ITRISTATECONTROLDATA},
        {20, kPopupChangeStateMessage, IID_ISTRINGLISTCONTROLDATA},
        {20, kPopupChangeStateMessage, IID_ISTRINGLISTCONTROLDATA},
        {11, kMixedStateMessage, IID_ITRISTATECONTROLDATA},
        {11, kTrueStateMessage, IID_ITRISTATECONTROLDATA},
    };
    // Recorder is the implementation behind kRecorderBoss, so the cast reaches its log.
    EXPECT_EQ(static_cast<Recorder*>(recorder.get())->seen, expected);
    for (IControlView* w : {a, b})
        InterfacePtr<ISubject>(w, PMIID(IID_ISUBJECT))
            ->DetachObserver(recorder, PMIID(IID_ITRISTATECONTROLDATA), PMIID(IID_IOBSERVER));
    InterfacePtr<ISubject>(list, PMIID(IID_ISUBJECT))
        ->DetachObserver(recorder, PMIID(IID_ISTRINGLISTCONTROLDATA), PMIID(IID_IOBSERVER));
}

TEST_F(UiTest, WidgetParentFindsTheNearestEnclosingWidgetThatCarriesAnInterface)
{
    InterfacePtr<IPanelControlData> panel = NewPanel();
    IControlView* outerBox = Add(panel, kPanelWidgetBoss, 1);
    InterfacePtr<IPanelControlData> nested(outerBox, PMIID(IID_IPANELCONTROLDATA));
    IControlView* box = Add(nested, kCheckBoxWidgetBoss, 2);
    // The top panel gets ID 9 so that a lookup reaching it can be told apart from outerBox.
    InterfacePtr<IControlView> top(panel, PMIID(IID_ICONTROLVIEW));
    top->SetWidgetID(WidgetID(9));

    InterfacePtr<IWidgetParent> up(box, PMIID(IID_IWIDGETPARENT));
    ASSERT_TRUE(up);
    // Compared through IPMUnknown, since pointers to different interfaces of one boss differ.
    EXPECT_EQ(InterfacePtr<IPMUnknown>(up->GetParent(), PMIID(IID_IPMUNKNOWN)).get(),
              InterfacePtr<IPMUnknown>(nested, PMIID(IID_IPMUNKNOWN)).get());
    // The search starts at the parent, not at box itself. The nearest match is therefore outerBox
    // with ID 1, even though box is a control view too.
    InterfacePtr<IControlView> holder(static_cast<IControlView*>(up->QueryParentFor(PMIID(IID_ICONTROLVIEW))));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->GetWidgetID(), WidgetID(1)) << "the nearest, not the widget itself";
    // The tri-state data only the box has: none of its parents carries it.
    EXPECT_EQ(up->QueryParentFor(PMIID(IID_ITRISTATECONTROLDATA)), nullptr);

    InterfacePtr<IWidgetParent> fromNested(outerBox, PMIID(IID_IWIDGETPARENT));
    // From outerBox the search climbs one level and finds the top panel.
    InterfacePtr<IControlView> outer(static_cast<IControlView*>(fromNested->QueryParentFor(PMIID(IID_ICONTROLVIEW))));
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->GetWidgetID(), WidgetID(9));
    InterfacePtr<IWidgetParent> fromTop(panel, PMIID(IID_IWIDGETPARENT));
    // The top panel has no parent, so both lookups give null.
    EXPECT_EQ(fromTop->GetParent(), nullptr);
    EXPECT_EQ(fromTop->QueryParentFor(PMIID(IID_ICONTROLVIEW)), nullptr);
}

TEST_F(UiTest, TheKeyFocusMovesOnlyWhenTheHandlerLetsItGo)
{
    // The dialog boss supplies the window focus through which key focus is moved.
    InterfacePtr<IWindowFocus> focus(
        static_cast<IWindowFocus*>(CreateObject(ClassID(kDialogBoss), PMIID(IID_IWINDOWFOCUS))));
    InterfacePtr<IPanelControlData> panel = NewPanel();
    IControlView* box = Add(panel, kStubbornEditBoxBoss, 1);
    IControlView* plain = Add(panel, kEditBoxWidgetBoss, 2);
    IControlView* disabled = Add(panel, kButtonWidgetBoss, 3);
    // A disabled widget is refused focus below.
    disabled->Disable();

    ASSERT_TRUE(focus->SetKeyFocus(box));
    EXPECT_FALSE(focus->SetKeyFocus(plain)); // empty: the handler keeps the focus
    EXPECT_EQ(focus->GetKeyFocus(), box);
    InterfacePtr<ITextControlData> text(box, PMIID(IID_ITEXTCONTROLDATA));
    // Text set from code puts the caret at its end, offset 3.
    text->SetString(PMString("abc"));
    InterfacePtr<ITextEditSelection> caret(box, PMIID(IID_ITEXTEDITSELECTION));
    EXPECT_EQ(caret->GetSelectionStart(), 3);
    // The end is clamped to the text length: 9 becomes 3.
    caret->Select(2, 9);
    EXPECT_EQ(caret->GetSelectionEnd(), 3);
    EXPECT_FALSE(focus->SetKeyFocus(disabled));
    // Now that the box holds "abc", its handler lets the focus go.
    EXPECT_TRUE(focus->SetKeyFocus(plain));
    EXPECT_EQ(focus->GetKeyFocus(), plain);
}

TEST_F(UiTest, AlertsTakeQueuedAnswersThatNameAButtonElseTheDefault)
{
    const PMString ok("OK"), no("No");
    // Only m1 and m3 have translations; m2 stays as written.
    TranslationTable::Add(u"m1", u"First");
    TranslationTable::Add(u"m3", u"Third");
    // Answers are used in order, one per alert, and each picks a button by its number.
    CAlert::QueueAnswer(2);
    CAlert::QueueAnswer(3);
    // The no-translate flag keeps "m1" as it is despite its table entry; answer 2 names the No
    // button.
    EXPECT_EQ(CAlert::ModalAlert(PMString("m1", PMString::kDontTranslateDuringCall), ok, no, kNullString, 1, 1), 2);
    // Answer 3 names no shown button, so the default button 1 is returned instead.
    EXPECT_EQ(CAlert::ModalAlert(PMString("m2"), ok, no, kNullString, 1, 1), 1); // no third button
    // The queue is empty now, so the default 1 is returned again.
    EXPECT_EQ(CAlert::ModalAlert(PMString("m3"), ok, kNullString, kNullString, 1, 1), 1);
    const auto shown = CAlert::GetShownAlerts();
    ASSERT_EQ(shown.size(), 3u);
    // Only non-empty labels count as buttons, so the first alert has two and the third has one.
    EXPECT_EQ(shown[0].buttons.size(), 2u);
    EXPECT_EQ(shown[0].message.GetUTF8String(), "m1"); // not a key
    EXPECT_EQ(shown[2].message.GetUTF8String(), "Third");
    EXPECT_EQ(shown[2].buttons.size(), 1u);
}

TEST_F(UiTest, TheApplicationGivesTheFrontDocumentAndTheActiveSelection)
{
    InterfacePtr<IApplication> app(QuerySessionApplication());
    ASSERT_TRUE(app);
    // The active context exists even with no document open; its view is the layout view, hidden
    // while nothing is open.
    IActiveContext* context = app->GetActiveContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->GetContextDocument(), nullptr);
    EXPECT_NE(context->GetContextSelection(), nullptr);
    InterfacePtr<IControlView> view(context, PMIID(IID_ICONTROLVIEW));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetWidgetID(), kLayoutViewWidgetID);
    EXPECT_FALSE(view->IsVisible()) << "no document to show";
    // Opening a document makes it the context document and shows the layout view.
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument());
    EXPECT_EQ(context->GetContextDocument(), doc.get());
    EXPECT_TRUE(view->IsVisible());
    view->Hide();
    EXPECT_FALSE(view->IsVisible());
    view->Show();
    // Closing the last document hides the view again, undoing the Show above.
    DocumentUtils::CloseDocument(doc);
    EXPECT_EQ(context->GetContextDocument(), nullptr);
    EXPECT_FALSE(view->IsVisible());

    InterfacePtr<IActionManager> actions(app.get(), PMIID(IID_IACTIONMANAGER));
    ASSERT_TRUE(actions);
    // This session declares no actions, so performing one fails.
    EXPECT_TRUE(actions->GetActions().empty());
    EXPECT_FALSE(actions->PerformAction(context, ActionID(0x1234)));
}

TEST_F(UiTest, DialogAndActionDescriptionsAreReadFromTheResourceFile)
{
    const testkit::TempFolder folder("uitest");
    const std::string path = folder.File("resources.xml");
    // Each call overwrites the same file, wrapping the body in a plugin element.
    auto read = [&](const std::string& body, PluginUIResources& out, std::string& error) {
        std::ofstream(path) << "<plugin name=\"P\" id=\"0x7E500\">" << body << "</plugin>";
        return PluginUIResources::Read(path, out, error);
    };
    PluginUIResources r;
    std::string error;
    // The dialog holds a panel with a disabled two-item drop-down and an OK button that takes
    // focus, followed by one action.
    ASSERT_TRUE(read("<dialog id='7' class='0x92' title='T' language='0x0407'>"
                     "<widget kind='panel' id='5'><widget kind='dropdown' id='0x10' selected='1' enabled='false'>"
                     "<item>a</item><item>b</item></widget></widget>"
                     "<widget kind='button' id='ok' text='OK' focus='true'/></dialog>"
                     "<action id='0x20' component='0x21' title='K' menu='Table'/>",
                     r, error))
        << error;
    ASSERT_EQ(r.dialogs.size(), 1u);
    const DialogDescription& d = r.dialogs[0];
    EXPECT_EQ(d.id, 7);
    EXPECT_TRUE(d.hasLanguage);
    EXPECT_EQ(d.language, 0x0407);
    ASSERT_EQ(d.widgets.size(), 2u);
    ASSERT_EQ(d.widgets[0].children.size(), 1u);
    const WidgetDescription& list = d.widgets[0].children[0];
    EXPECT_EQ(list.cls, ClassID(kDropDownListWidgetBoss));
    EXPECT_EQ(list.items, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list.selected, 1);
    EXPECT_FALSE(list.enabled);
    // The id "ok" is a name that maps to kOKButtonWidgetID.
    EXPECT_EQ(d.widgets[1].id, kOKButtonWidgetID);
    EXPECT_TRUE(d.widgets[1].focus);
    ASSERT_EQ(r.actions.size(), 1u);
    EXPECT_EQ(r.actions[0].component, ClassID(0x21));

    // Rejected inputs: a dialog with no class, a slider kind, an edit widget with id 'x', an
    // action with no component, and a language above 0xFFFF. Each must fail and leave error text.
    for (const char* bad : {"<dialog id='7'/>", "<dialog id='7' class='1'><widget kind='slider' id='1'/></dialog>",
                            "<dialog id='7' class='1'><widget kind='edit' id='x'/></dialog>",
                            "<action id='1'/>", "<dialog id='7' class='1' language='0x10000'/>"}) {
        error.clear();
        EXPECT_FALSE(read(bad, r, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(UiTest, ShortcutTextsNameModifiersThenTheKeyAndReadBack)
{
    InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
    ASSERT_TRUE(shortcuts);
    struct Case
    {
        uint32 key;
        int16 modifiers;
        const char* text;
    };
    // Modifiers come before the key, Ctrl ahead of Shift. Keypad digits read "Num n" and the space
    // bar "Space", while "Ctrl++" shows a plus key after the separator.
    const Case cases[] = {
        {kVirtualKeypadDigit0 + 5, 0, "Num 5"},
        {kVirtualKeypadDigit0, kShortcutModifierCtrl | kShortcutModifierShift, "Ctrl+Shift+Num 0"},
        {'A', kShortcutModifierAlt, "Alt+A"},
        {'+', kShortcutModifierCtrl, "Ctrl++"},
        {' ', kShortcutModifierShift, "Shift+Space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortcuts->GetShortcutString(VirtualKey(c.key), c.modifiers, kTrue).GetUTF8String(), c.text);
        VirtualKey key;
        // The outputs start at values no case produces, so a parse that skips them is caught.
        int16 modifiers = -1;
        bool16 keypad = kFalse;
        ASSERT_TRUE(shortcuts->ParseShortcutString(PMString::FromUTF8(c.text), key, modifiers, keypad));
        EXPECT_EQ(key.GetVirtualKey(), c.key);
        EXPECT_EQ(modifiers, c.modifiers);
        // The keypad flag is set exactly for the keypad digits.
        EXPECT_EQ(keypad != 0, c.key >= kVirtualKeypadDigit0);
    }
    VirtualKey key(7);
    int16 modifiers = 3;
    bool16 keypad = kFalse;
    // Parsing ignores case and replaces the earlier output values.
    EXPECT_TRUE(shortcuts->ParseShortcutString(PMString("ctrl+alt+num 9"), key, modifiers, keypad));
    EXPECT_EQ(key.GetVirtualKey(), kVirtualKeypadDigit0 + 9);
    EXPECT_EQ(modifiers, kShortcutModifierCtrl | kShortcutModifierAlt);
    EXPECT_TRUE(shortcuts->ParseShortcutString(PMString("z"), key, modifiers, keypad));
    // A lower-case letter is read as its upper-case key.
    EXPECT_EQ(key.GetVirtualKey(), uint32('Z'));
    // Rejected: empty text, a keypad number past 9, an unknown modifier, a modifier with no key,
    // two characters, and "Num" with no digit.
    for (const char* bad : {"", "Num 12", "Hyper+A", "Ctrl+", "AB", "Ctrl+Num"}) {
        SCOPED_TRACE(bad);
        key = VirtualKey(7);
        modifiers = 3;
        EXPECT_FALSE(shortcuts->ParseShortcutString(PMString::FromUTF8(bad), key, modifiers, keypad));
        EXPECT_EQ(key.GetVirtualKey(), 7u) << "left as it was";
        EXPECT_EQ(modifiers, 3);
    }
    // A key with no value and a modifier gives empty text rather than "Ctrl+".
    EXPECT_TRUE(shortcuts->GetShortcutString(VirtualKey(), kShortcutModifierCtrl, kTrue).IsEmpty());
}

TEST_F(UiTest, ViewResourcesHoldOneWidgetWithFramesAndTreeKinds)
{
    const testkit::TempFolder folder("uiview");
    const std::string path = folder.File("view.xml");
    auto read = [&](const std::string& body, PluginUIResources& out, std::string& error) {
        std::ofstream(path) << "<plugin name=\"P\" id=\"0x7E500\">" << body << "</plugin>";
        return PluginUIResources::Read(path, out, error);
    };
    PluginUIResources r;
    std::string error;
    // The view holds one treenode with an expander and a checkbox; the dialog adds the treeview
    // kind.
    ASSERT_TRUE(read("<view id='1200' language='0x0409'><widget kind='treenode' id='0x10' frame='0 0 200 18'>"
                     "<widget kind='expander' id='0x61E'/><widget kind='checkbox' id='0x11' frame='14 0 200 18'/>"
                     "</widget></view><dialog id='7' class='0x92'><widget kind='treeview' id='0x12'/></dialog>",
                     r, error))
        << error;
    ASSERT_EQ(r.views.size(), 1u);
    const ViewDescription& v = r.views[0];
    EXPECT_EQ(v.id, 1200);
    EXPECT_TRUE(v.hasLanguage);
    EXPECT_EQ(v.widget.cls, ClassID(kTreeNodeWidgetBoss));
    EXPECT_TRUE(v.widget.hasFrame);
    // "0 0 200 18" gives a height of 18 here and, once built, a right edge of 200.
    EXPECT_EQ(v.widget.frame.Height(), 18.0);
    ASSERT_EQ(v.widget.children.size(), 2u);
    EXPECT_EQ(v.widget.children[0].cls, ClassID(kTreeExpanderWidgetBoss));
    // A widget without a frame attribute records hasFrame as false.
    EXPECT_FALSE(v.widget.children[0].hasFrame);
    EXPECT_EQ(v.widget.children[1].frame.left, 14.0);
    EXPECT_EQ(r.dialogs[0].widgets[0].cls, ClassID(kTreeViewWidgetBoss));

    IControlView* focus = nullptr;
    // MakeWidget builds the whole subtree; focus receives any widget marked to take focus, and
    // none is marked here.
    InterfacePtr<IControlView> row(UIResources::MakeWidget(v.widget, focus));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetFrame().right, 200.0);
    InterfacePtr<IPanelControlData> panel(row.get(), PMIID(IID_IPANELCONTROLDATA));
    ASSERT_TRUE(panel);
    // The checkbox is the second child, at index 1.
    EXPECT_EQ(panel->GetIndex(panel->FindWidget(WidgetID(0x11))), 1);
    // Removing index 0 drops the expander and leaves the checkbox alone.
    panel->RemoveWidget(0);
    EXPECT_EQ(panel->Length(), 1);
    EXPECT_EQ(panel->FindWidget(kTreeExpanderWidgetID), nullptr);

    // Rejected views: one with no widget, one with no id, one with two widgets, and one whose
    // frame has three numbers.
    for (const char* bad : {"<view id='1'/>", "<view><widget kind='panel' id='1'/></view>",
                            "<view id='1'><widget kind='panel' id='1'/><widget kind='panel' id='2'/></view>",
                            "<view id='1'><widget kind='panel' id='1' frame='0 0 1'/></view>"}) {
        error.clear();
        EXPECT_FALSE(read(bad, r, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

} // namespace

namespace {

// Boss and implementation IDs reuse one number per test class.
enum : uint32 {
    kTestFilterBoss = 0x7E510,
    kTestComponentBoss = 0x7E511,
    kTestHandlerBoss = 0x7E512,
    kTestFilterImpl = 0x7E510,
    kTestComponentImpl = 0x7E511,
    kTestHandlerImpl = 0x7E512,
};

// DoAction count for the host key action, zeroed by SetUp.
int32 gTestComponentActions = 0;
// Global point of the latest right-button press seen by TestHandler.
GSysPoint gRightClickAt;

/// Moves the key action to the test component.
class TestFilter : public CPMUnknown<IActionFilter>
{
public:
    explicit TestFilter(IPMUnknown* boss) : CPMUnknown<IActionFilter>(boss) {}
    // Rewrites only the component of the host key action and changes nothing else.
    void FilterAction(ClassID* component, ActionID* action, PMString*, PMString, int16*, uint32*) override
    {
        if (*action == kHostKeyActionID)
            *component = ClassID(kTestComponentBoss);
    }
};

class TestComponent : public CActionComponent
{
public:
    explicit TestComponent(IPMUnknown* boss) : CActionComponent(boss) {}
    void DoAction(IActiveContext*, ActionID action, GSysPoint, IPMUnknown*) override
    {
        if (action == kHostKeyActionID)
            ++gTestComponentActions;
    }
};

class TestHandler : public CEventHandler
{
public:
    explicit TestHandler(IPMUnknown* boss) : CEventHandler(boss) {}
    // kTrue tells the caller the press was handled.
    bool16 RButtonDn(IEvent* e) override
    {
        gRightClickAt = e->GlobalWhere();
        return kTrue;
    }
};

class UiPanelsTest : public ::testing::Test
{
protected:
    // Starts the host, registers the test bosses and clears every record the tests read. The
    // handler boss is built on kPanelWidgetBoss so it can hold widgets.
    void SetUp() override
    {
        Host::Start();
        HostFactories::Register<TestFilter>(kTestFilterImpl);
        HostFactories::Register<TestComponent>(kTestComponentImpl);
        HostFactories::Register<TestHandler>(kTestHandlerImpl);
        HostFactories::DefineClass(kTestFilterBoss, "kTestFilterBoss", {{IID_IACTIONFILTER, kTestFilterImpl}});
        HostFactories::DefineClass(kTestComponentBoss, "kTestComponentBoss", {{IID_IACTIONCOMPONENT, kTestComponentImpl}});
        HostFactories::DefineClass(kTestHandlerBoss, "kTestHandlerBoss", {{IID_IEVENTHANDLER, kTestHandlerImpl}},
                                   kPanelWidgetBoss);
        gTestComponentActions = 0;
        SaveFileDialogRecord::ClearRecord();
        CAlert::ClearRecord();
        KeyEvents::ClearRecord();
    }
    void TearDown() override { Host::Stop(); }

    static InterfacePtr<IPanelMgr> Panels()
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        return InterfacePtr<IPanelMgr>(app->QueryPanelManager());
    }
    // Returns null if the panel is closed or lacks the library item list.
    static IControlView* ItemList(WidgetID panel)
    {
        InterfacePtr<IPanelControlData> lists(Panels()->GetPanelFromWidgetID(panel), PMIID(IID_IPANELCONTROLDATA));
        return lists ? lists->FindWidget(kLibraryItemListWidgetID) : nullptr;
    }
    // -2 stands for a row without an item record, apart from the -1 of unset IDs.
    static std::vector<LibraryAssetID> RowItems(WidgetID panel)
    {
        std::vector<LibraryAssetID> out;
        InterfacePtr<IPanelControlData> rows(ItemList(panel), PMIID(IID_IPANELCONTROLDATA));
        for (int32 i = 0; rows && i < rows->Length(); ++i) {
            InterfacePtr<ILibraryItemRow> row(rows->GetWidget(i), PMIID(IID_ILIBRARYITEMROW));
            out.push_back(row && row->GetItemRecord() ? row->GetItemRecord()->GetID() : -2);
        }
        return out;
    }
};

TEST_F(UiPanelsTest, EachOpenLibraryHasAPanelWhoseRowsAndSelectionFollowItsItems)
{
    const testkit::TempFolder folder("uipanels");
    InterfacePtr<ILibraryManager> manager(LibraryUtils::QueryLibraryManager());
    InterfacePtr<ILibraryCmdUtils> cmdUtils(LibraryUtils::QueryLibraryCmdUtils());
    ILibrary* made = nullptr;
    // Panels are numbered in the order the libraries are created: 0x8665, then 0x8666.
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder.File("One.pglb")), &made), kSuccess);
    InterfacePtr<ILibrary> one(made);
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder.File("Two.pglb")), &made), kSuccess);
    InterfacePtr<ILibrary> two(made);
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Layout")));
    const UIDRef frame = PageItemUtils::CreateTextFrame(PageItemUtils::GetDocumentRoot(::GetDataBase(doc)),
                                                        PMRectUtils::Make(0, 0, 10, 10), WideString("T"), 1, 0);
    LibraryAssetID a = -1, b = -1, c = -1;
    ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), one, PMString("A"), &a), kSuccess);
    ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), one, PMString("B"), &b), kSuccess);

    const WidgetID first(0x8665), next(0x8666);
    InterfacePtr<ILibraryView> shows(Panels()->GetPanelFromWidgetID(first), PMIID(IID_ILIBRARYVIEW));
    ASSERT_TRUE(shows);
    EXPECT_EQ(shows->GetLibrary(), one.get());
    EXPECT_EQ(RowItems(first), (std::vector<LibraryAssetID>{a, b}));
    EXPECT_TRUE(RowItems(next).empty());

    // The selection keeps its items as rows come and go.
    InterfacePtr<IListSelection> selection(ItemList(first), PMIID(IID_ILISTSELECTION));
    // Selects b's row and a row index beyond the list.
    selection->Select({1, 7});
    ASSERT_EQ(cmdUtils->RemoveItems({a}, one), kSuccess);
    ASSERT_EQ(cmdUtils->AddPageItems(UIDList(frame), one, PMString("C"), &c), kSuccess);
    EXPECT_EQ(RowItems(first), (std::vector<LibraryAssetID>{b, c}));
    K2Vector<int32> rows;
    selection->GetSelected(rows);
    // The selection followed b to row 0 and dropped the missing row.
    EXPECT_EQ(rows, K2Vector<int32>{0});
    InterfacePtr<IPanelControlData> list(ItemList(first), PMIID(IID_IPANELCONTROLDATA));
    InterfacePtr<ILibraryItemRow> row(list->GetWidget(1), PMIID(IID_ILIBRARYITEMROW));
    InterfacePtr<IPMUnknown> object(row->GetItemRecord()->QueryObject());
    EXPECT_EQ(::GetUID(object.get()), InterfacePtr<ILibraryItems>(one, PMIID(IID_ILIBRARYITEMS))->GetItemUID(c));

    // A window holds a frame that holds the panel.
    InterfacePtr<IWindowUtils> windows(UtilsBoss::QueryUtils<IWindowUtils>());
    // The window view contains a frame, whose first child is the second panel.
    InterfacePtr<IControlView> window(windows->QueryViewOfWindow(Panels()->GetWindowRef(next), 0, 0));
    InterfacePtr<IPanelControlData> outer(window, PMIID(IID_IPANELCONTROLDATA));
    ASSERT_TRUE(outer);
    InterfacePtr<IPanelControlData> inner(outer->GetWidget(0), PMIID(IID_IPANELCONTROLDATA));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetWidget(0), Panels()->GetPanelFromWidgetID(next));

    // Closing a library closes its panel; the next library takes the free ID. The record of a closed
    // library's row gives no object.
    ASSERT_EQ(manager->CloseLibrary(one), kSuccess);
    // The held view still answers, now with no library.
    EXPECT_EQ(shows->GetLibrary(), nullptr);
    EXPECT_FALSE(Panels()->IsPanelWithWidgetIDOpen(first));
    ASSERT_EQ(manager->CreateLibrary(IDFile(folder.File("Three.pglb")), &made), kSuccess);
    InterfacePtr<ILibrary> three(made);
    // Three takes over the widget ID that One freed.
    InterfacePtr<ILibraryView> again(Panels()->GetPanelFromWidgetID(first), PMIID(IID_ILIBRARYVIEW));
    EXPECT_EQ(again->GetLibrary(), three.get());
    DocumentUtils::CloseDocument(doc);
}

TEST_F(UiPanelsTest, TheSaveDialogTakesItsAnswersFromTheQueueAndAsksBeforeReplacing)
{
    const testkit::TempFolder folder("uisave");
    // Each call builds a new dialog offering the pglb family with Default.pglb as its default.
    auto show = [](IDFile& chosen) {
        InterfacePtr<ISaveFileDialog> dialog(
            static_cast<ISaveFileDialog*>(CreateObject(ClassID(kSaveFileDialogBoss), PMIID(IID_ISAVEFILEDIALOG))));
        dialog->AddFileFamily(PMString("Libraries"), PMString("pglb"));
        const IDFile def("Default.pglb");
        return dialog->DoDialog(&def, chosen, 0, kTrue, kTrue, PMString("Title"));
    };
    IDFile chosen("untouched");
    EXPECT_FALSE(show(chosen)); // nothing queued: cancelled
    EXPECT_EQ(chosen.GetPath(), "untouched");
    SaveFileDialogRecord::QueueFile(IDFile(folder.File("New")));
    EXPECT_TRUE(show(chosen));
    // The family's extension is appended to a bare name.
    EXPECT_EQ(chosen.GetPath(), folder.File("New.pglb"));

    // Writing Old.pglb beforehand is what brings up the replace alert.
    std::ofstream(folder.File("Old.pglb")) << "x";
    CAlert::QueueAnswer(2);
    SaveFileDialogRecord::QueueFile(IDFile(folder.File("Old.pglb")));
    SaveFileDialogRecord::QueueFile(IDFile(folder.File("Other.pglb")));
    // With answer 2, Old.pglb is passed over for the next queued file.
    EXPECT_TRUE(show(chosen));
    EXPECT_EQ(chosen.GetPath(), folder.File("Other.pglb"));
    ASSERT_EQ(CAlert::GetShownAlerts().size(), 1u);
    const auto shown = SaveFileDialogRecord::GetShown();
    // One record per call, the cancelled one first.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0].saved);
    EXPECT_EQ(shown[2].defaultFile.GetPath(), "Default.pglb");
}

TEST_F(UiPanelsTest, TheKeyActionGoesThroughTheFiltersAndTheHostLooksUpItsShortcuts)
{
    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IActionManager> actions(app.get(), PMIID(IID_IACTIONMANAGER));
    InterfacePtr<IShortcutUtils> shortcuts(UtilsBoss::QueryUtils<IShortcutUtils>());
    InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Layout")));
    InterfacePtr<IControlView> front(views->QueryFrontView());
    InterfacePtr<IShortcutContext> context(front, PMIID(IID_ISHORTCUTCONTEXT));
    ASSERT_TRUE(context);
    const VirtualKey key(kVirtualKeypadDigit0 + 3);

    // The host's own component has the key: it finds no action for it here.
    EXPECT_EQ(actions->GetActionComponent(kHostKeyActionID), ClassID(kHostActionComponentBoss));
    KeyEvents::PressKey(key, kShortcutModifierAlt);
    // The host's component handled the one press.
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 1);
    InterfacePtr<IPMUnknown> menus(app->QueryMenuManager());
    InterfacePtr<IKeyEventInfo> pressed(menus, PMIID(IID_IKEYEVENTINFO));
    PMString text;
    VirtualKey got;
    int16 modifiers = 0;
    ASSERT_TRUE(pressed->GetKeyShortcut(text, got, modifiers));
    // The text names the modifier before the keypad key.
    EXPECT_EQ(text.GetUTF8String(), "Alt+Num 3");

    // Shortcuts are per context; a key bound in the layout context runs its action (an undeclared one
    // is recorded and does nothing).
    shortcuts->SetShortcutForAction(PMString("Text"), key, 0, ActionID(0x1234));
    int32 other = 0;
    EXPECT_EQ(shortcuts->GetActionForShortcut(context.get(), key, 0, &other), ActionID());
    // other is 1 after the lookup misses the Text binding.
    EXPECT_EQ(other, 1);
    shortcuts->SetShortcutForAction(PMString("Layout"), key, 0, ActionID(0x1235));
    EXPECT_EQ(shortcuts->GetActionForShortcut(context.get(), key, 0, nullptr), ActionID(0x1235));
    // A lookup with Ctrl does not match a binding made without modifiers.
    EXPECT_EQ(shortcuts->GetActionForShortcut(context.get(), key, kShortcutModifierCtrl, nullptr), ActionID());
    KeyEvents::PressKey(key, 0);
    EXPECT_EQ(KeyEvents::GetPerformedKeyActions(), std::vector<ActionID>{ActionID(0x1235)});
    DocumentUtils::CloseDocument(doc);
}

TEST_F(UiPanelsTest, AnActionFilterMovesTheKeyActionToItsComponent)
{
    // Adding the filter boss as an action-filter service provider reroutes the host key action
    // from here on.
    ObjectModel::Instance().AddServiceProvider(ServiceID(kActionFilterService), ClassID(kTestFilterBoss));
    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IActionManager> actions(app.get(), PMIID(IID_IACTIONMANAGER));
    EXPECT_EQ(actions->GetActionComponent(kHostKeyActionID), ClassID(kTestComponentBoss));
    KeyEvents::PressKey(VirtualKey('K'), 0);
    EXPECT_EQ(gTestComponentActions, 1);
    // The host's own component never saw the press.
    EXPECT_EQ(KeyEvents::CountHostKeyActions(), 0);
}

TEST_F(UiPanelsTest, ARightClickAsksTheNearestHandlerAndContextMenusRecordTheirEntries)
{
    InterfacePtr<IControlView> holder(
        static_cast<IControlView*>(CreateObject(ClassID(kTestHandlerBoss), PMIID(IID_ICONTROLVIEW))));
    InterfacePtr<IControlView> inner(
        static_cast<IControlView*>(CreateObject(ClassID(kButtonWidgetBoss), PMIID(IID_ICONTROLVIEW))));
    InterfacePtr<IPanelControlData>(holder, PMIID(IID_IPANELCONTROLDATA))->AddWidget(inner.get());
    // Right-clicking the button reaches the holder's handler, which stores the point.
    EXPECT_TRUE(EventUtils::RightClick(inner.get(), GSysPoint{3, 4}));
    EXPECT_EQ(gRightClickAt.x, 3);
    EXPECT_FALSE(EventUtils::RightClick(nullptr, GSysPoint{}));

    InterfacePtr<IApplication> app(QuerySessionApplication());
    InterfacePtr<IPMUnknown> menus(app->QueryMenuManager());
    InterfacePtr<IContextMenuMgr> contextMenus(menus, PMIID(IID_ICONTEXTMENUMGR));
    // An unknown menu name yields a shown menu with no entries.
    contextMenus->HandleContextMenu(PMString("NoSuchMenu"), GSysPoint{5, 6}, GSysPoint{5, 6}, 0, inner.get(), 0);
    ASSERT_EQ(contextMenus->GetShownMenus().size(), 1u);
    EXPECT_TRUE(contextMenus->GetShownMenus()[0].entries.empty());
    // No entry matches the action, so nothing is chosen.
    EXPECT_FALSE(contextMenus->ChooseEntry(kHostKeyActionID));
    EXPECT_FALSE(contextMenus->ChooseEntry(kHostKeyActionID)); // the menu is closed
    EXPECT_TRUE(contextMenus->QueryMenu(kHostKeyActionID));
    EXPECT_FALSE(contextMenus->QueryMenu(ActionID(0x1234)));
}

} // namespace
