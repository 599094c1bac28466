/*
 * In-memory implementations of the widget interfaces, which are registered and combined into
 * widget classes at host start. Each widget class is a boss that joins a control view, parent
 * lookup, a subject and data interfaces. Each implementation reaches its siblings by querying its
 * own boss, so a drop-down's text goes through its string list and controller, and a combo's
 * selection writes into its text. Panels hold a reference to each nested widget, while each child
 * keeps an unowned pointer back to its panel's boss. Nothing is drawn: invalidation only
 * increments a counter.
 */
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IControlView.h"
#include "IDropDownListController.h"
#include "IEventHandler.h"
#include "IObserver.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "IStartEndData.h"
#include "IStringListControlData.h"
#include "ITextControlData.h"
#include "ITextEditSelection.h"
#include "ITriStateControlData.h"
#include "IWidgetParent.h"
#include "InterfacePtr.h"
#include "DVEditBoxEventHandler.h"
#include "WidgetUtils.h"

#include <algorithm>
#include <vector>

namespace {

class ControlView : public CPMUnknown<IControlView>
{
public:
    explicit ControlView(IPMUnknown* boss) : CPMUnknown<IControlView>(boss) {}

    WidgetID GetWidgetID() const override { return fID; }
    // The bool16 argument is ignored; Enable and Disable only set the flag.
    void Enable(bool16) override { fEnabled = true; }
    void Disable(bool16) override { fEnabled = false; }
    bool16 IsEnabled() const override { return fEnabled; }
    void Show(bool16 doShow) override { fVisible = doShow != 0; }
    void Hide() override { fVisible = false; }
    bool16 IsVisible() const override { return fVisible; }
    IPMUnknown* GetParent() const override { return fParent; }
    int32 GetGroup() const override { return fGroup; }
    void SetWidgetID(WidgetID id) override { fID = id; }
    void SetParent(IPMUnknown* parent) override { fParent = parent; }
    void SetGroup(int32 group) override { fGroup = group; }
    PMRect GetFrame() const override { return fFrame; }
    void SetFrame(const PMRect& frame, bool16 invalidate) override
    {
        fFrame = frame;
        if (invalidate)
            Invalidate();
    }
    // Counts invalidations instead of drawing; SetFrame adds one only when asked to.
    void Invalidate() override { ++fInvalidations; }
    int32 CountInvalidations() const override { return fInvalidations; }

private:
    WidgetID fID;
    PMRect fFrame;
    int32 fInvalidations = 0;
    bool fEnabled = true;
    bool fVisible = true;
    IPMUnknown* fParent = nullptr; // the holder keeps this widget alive, not the other way round
    int32 fGroup = 0;
};

class PanelControlData : public CPMUnknown<IPanelControlData>
{
public:
    explicit PanelControlData(IPMUnknown* boss) : CPMUnknown<IPanelControlData>(boss) {}
    // Releases the reference AddWidget took for each widget still held.
    ~PanelControlData() override
    {
        for (IControlView* w : fWidgets)
            w->Release();
    }

    int32 Length() const override { return static_cast<int32>(fWidgets.size()); }
    IControlView* GetWidget(int32 index) const override
    {
        return index >= 0 && index < Length() ? fWidgets[static_cast<size_t>(index)] : nullptr;
    }
    // Searches direct children first, then descends with depth reduced by one: depth 0 checks only
    // children, and depth 1 also checks grandchildren. The returned widget has no reference added.
    IControlView* FindWidget(WidgetID id, int32 depth) const override
    {
        for (IControlView* w : fWidgets)
            if (w->GetWidgetID() == id)
                return w;
        if (depth <= 0)
            return nullptr;
        for (IControlView* w : fWidgets) {
            InterfacePtr<IPanelControlData> nested(w, PMIID(IID_IPANELCONTROLDATA));
            if (nested)
                if (IControlView* found = nested->FindWidget(id, depth - 1))
                    return found;
        }
        return nullptr;
    }
    // Out-of-range positions append: -1 or Length() append, and 0 inserts first. The panel takes a
    // reference and points the widget's parent at its own boss, which is what QueryParentFor and
    // radio groups climb.
    void AddWidget(IControlView* widget, int32 at) override
    {
        if (!widget)
            return;
        widget->AddRef();
        widget->SetParent(Boss());
        if (at < 0 || at >= Length())
            fWidgets.push_back(widget);
        else
            fWidgets.insert(fWidgets.begin() + at, widget);
    }
    // The parent is cleared before Release because Release may destroy the widget, so w is not
    // touched afterwards.
    void RemoveWidget(int32 index) override
    {
        if (index < 0 || index >= Length())
            return;
        IControlView* w = fWidgets[static_cast<size_t>(index)];
        fWidgets.erase(fWidgets.begin() + index);
        w->SetParent(nullptr);
        w->Release();
    }
    int32 GetIndex(const IControlView* widget) const override
    {
        auto it = std::find(fWidgets.begin(), fWidgets.end(), widget);
        return it == fWidgets.end() ? -1 : static_cast<int32>(it - fWidgets.begin());
    }

private:
    std::vector<IControlView*> fWidgets;
};

class WidgetParent : public CPMUnknown<IWidgetParent>
{
public:
    explicit WidgetParent(IPMUnknown* boss) : CPMUnknown<IWidgetParent>(boss) {}

    // The walk starts from the holder, so this widget's own boss is never searched.
    IPMUnknown* QueryParentFor(PMIID iid) const override { return WidgetUtils::QueryParentFor(this, iid); }
    IPMUnknown* GetParent() const override
    {
        InterfacePtr<IControlView> view(this, PMIID(IID_ICONTROLVIEW));
        return view ? view->GetParent() : nullptr;
    }
};

class TriStateControlData : public CPMUnknown<ITriStateControlData>
{
public:
    explicit TriStateControlData(IPMUnknown* boss) : CPMUnknown<ITriStateControlData>(boss) {}

    TriState GetState() const override { return fState; }
    // Values other than the three states become kUnselected. Group members are unselected, and
    // notified, before this widget's own notification goes out.
    void SetState(TriState state, bool16 invalidate, bool16 notifyOfChange) override
    {
        if (state != kUnselected && state != kMixed && state != kSelected)
            state = kUnselected;
        fState = state;
        if (state == kSelected)
            UnselectGroup(invalidate, notifyOfChange);
        if (notifyOfChange)
            WidgetUtils::Notify(this,
                                ClassID(state == kSelected  ? kTrueStateMessage
                                        : state == kMixed   ? kMixedStateMessage
                                                            : kFalseStateMessage),
                                PMIID(IID_ITRISTATECONTROLDATA));
    }

private:
    /// A selected radio button unselects the others of its group in its panel.
    void UnselectGroup(bool16 invalidate, bool16 notifyOfChange)
    {
        // Group 0 means no group, and a widget outside a panel has no siblings to unselect.
        InterfacePtr<IControlView> self(this, PMIID(IID_ICONTROLVIEW));
        if (!self || self->GetGroup() == 0 || !self->GetParent())
            return;
        InterfacePtr<IPanelControlData> panel(self->GetParent(), PMIID(IID_IPANELCONTROLDATA));
        for (int32 i = 0; panel && i < panel->Length(); ++i) {
            IControlView* other = panel->GetWidget(i);
            if (other == self.get() || other->GetGroup() != self->GetGroup())
                continue;
            InterfacePtr<ITriStateControlData> state(other, PMIID(IID_ITRISTATECONTROLDATA));
            // Widgets already unselected are skipped and get no notification; setting kUnselected
            // never recurses further.
            if (state && state->GetState() != kUnselected)
                state->SetState(kUnselected, invalidate, notifyOfChange);
        }
    }
    TriState fState = kUnselected;
};

/// The text of a static text, edit box or combo box. An edit box's caret goes to the end of a new text.
class TextControlData : public CPMUnknown<ITextControlData>
{
public:
    explicit TextControlData(IPMUnknown* boss) : CPMUnknown<ITextControlData>(boss) {}

    // fText must be assigned first because TextEditSelection::Select clamps against GetString; the
    // caret moves to the end only on bosses that carry a selection (edit and combo boxes), and the
    // invalidate argument is ignored.
    void SetString(const PMString& text, bool16, bool16 notifyOfChange) override
    {
        fText = text;
        InterfacePtr<ITextEditSelection> selection(this, PMIID(IID_ITEXTEDITSELECTION));
        if (selection)
            selection->Select(fText.CharCount(), fText.CharCount());
        if (notifyOfChange)
            WidgetUtils::Notify(this, ClassID(kTextChangeStateMessage), PMIID(IID_ITEXTCONTROLDATA));
    }
    PMString GetString() const override { return fText; }

private:
    PMString fText;
};

class StringListControlData : public CPMUnknown<IStringListControlData>
{
public:
    explicit StringListControlData(IPMUnknown* boss) : CPMUnknown<IStringListControlData>(boss) {}

    // Also clears the chosen entry, notifying only if one was chosen.
    void Clear(bool16 invalidate, bool16 notifyOfChange) override
    {
        fEntries.clear();
        InterfacePtr<IDropDownListController> chosen(this, PMIID(IID_IDROPDOWNLISTCONTROLLER));
        if (chosen && chosen->GetSelected() != -1)
            chosen->Select(-1, invalidate, notifyOfChange);
    }
    // An index outside the list appends, and an in-range one inserts before that entry.
    void AddString(const PMString& text, int32 atIndex, bool16, bool16) override
    {
        if (atIndex < 0 || atIndex >= Length())
            fEntries.push_back(text);
        else
            fEntries.insert(fEntries.begin() + atIndex, text);
    }
    int32 Length() const override { return static_cast<int32>(fEntries.size()); }
    PMString GetString(int32 index) const override
    {
        return index >= 0 && index < Length() ? fEntries[static_cast<size_t>(index)] : PMString();
    }
    int32 GetIndex(const PMString& text) const override
    {
        // Finds the first equal entry, or -1.
        auto it = std::find(fEntries.begin(), fEntries.end(), text);
        return it == fEntries.end() ? -1 : static_cast<int32>(it - fEntries.begin());
    }

private:
    std::vector<PMString> fEntries;
};

/// The chosen entry of a drop-down list.
class DropDownListController : public CPMUnknown<IDropDownListController>
{
public:
    explicit DropDownListController(IPMUnknown* boss) : CPMUnknown<IDropDownListController>(boss) {}

    // An index outside the list stores -1; for example Select(5) on three entries clears the
    // choice. Chosen runs before the notification, so a combo's text is already updated when
    // observers hear of it.
    void Select(int32 index, bool16, bool16 notifyOfChange) override
    {
        InterfacePtr<IStringListControlData> list(this, PMIID(IID_ISTRINGLISTCONTROLDATA));
        const int32 length = list ? list->Length() : 0;
        fSelected = index >= 0 && index < length ? index : -1;
        Chosen(list);
        if (notifyOfChange)
            WidgetUtils::Notify(this, ClassID(kPopupChangeStateMessage), PMIID(IID_ISTRINGLISTCONTROLDATA));
    }
    int32 GetSelected() const override { return fSelected; }

protected:
    virtual void Chosen(IStringListControlData*) {}

private:
    int32 fSelected = -1;
};

/// A combo box: choosing an entry puts its text into the box.
class ComboBoxListController : public DropDownListController
{
public:
    using DropDownListController::DropDownListController;

protected:
    void Chosen(IStringListControlData* list) override
    {
        InterfacePtr<ITextControlData> text(this, PMIID(IID_ITEXTCONTROLDATA));
        // A cleared choice (-1) leaves the box's text as it was.
        if (text && list && GetSelected() >= 0)
            text->SetString(list->GetString(GetSelected()), kTrue, kFalse);
    }
};

/// A drop-down list's text: its chosen entry; setting a text chooses the first entry equal to it.
class DropDownTextControlData : public CPMUnknown<ITextControlData>
{
public:
    explicit DropDownTextControlData(IPMUnknown* boss) : CPMUnknown<ITextControlData>(boss) {}

    void SetString(const PMString& text, bool16 invalidate, bool16 notifyOfChange) override
    {
        InterfacePtr<IStringListControlData> list(this, PMIID(IID_ISTRINGLISTCONTROLDATA));
        InterfacePtr<IDropDownListController> chosen(this, PMIID(IID_IDROPDOWNLISTCONTROLLER));
        // Text not in the list gives GetIndex -1, which clears the choice.
        if (list && chosen)
            chosen->Select(list->GetIndex(text), invalidate, notifyOfChange);
    }
    PMString GetString() const override
    {
        InterfacePtr<IStringListControlData> list(this, PMIID(IID_ISTRINGLISTCONTROLDATA));
        InterfacePtr<IDropDownListController> chosen(this, PMIID(IID_IDROPDOWNLISTCONTROLLER));
        // With no choice, GetString(-1) returns an empty string.
        return list && chosen ? list->GetString(chosen->GetSelected()) : PMString();
    }
};

class TextEditSelection : public CPMUnknown<ITextEditSelection>
{
public:
    explicit TextEditSelection(IPMUnknown* boss) : CPMUnknown<ITextEditSelection>(boss) {}

    void Select(int32 start, int32 end) override
    {
        InterfacePtr<ITextControlData> text(this, PMIID(IID_ITEXTCONTROLDATA));
        const int32 length = text ? text->GetString().CharCount() : 0;
        // Both ends are clamped to the text and end is kept at or after start: with "abc",
        // Select(5, 1) gives 3 and 3, and Select(-2, 2) gives 0 and 2.
        fStart = std::clamp(start, 0, length);
        fEnd = std::clamp(end, fStart, length);
    }
    int32 GetSelectionStart() const override { return fStart; }
    int32 GetSelectionEnd() const override { return fEnd; }

private:
    int32 fStart = 0;
    int32 fEnd = 0;
};

class StartEndData : public CPMUnknown<IStartEndData>
{
public:
    explicit StartEndData(IPMUnknown* boss) : CPMUnknown<IStartEndData>(boss) {}
    void Set(int32 start, int32 end) override
    {
        // Stores both values as given, with no ordering or range check.
        fStart = start;
        fEnd = end;
    }
    int32 GetStart() const override { return fStart; }
    int32 GetEnd() const override { return fEnd; }

private:
    int32 fStart = 0;
    int32 fEnd = 0;
};

// Implementations are registered first, and the classes below name them by implementation ID.
void RegisterWidgets()
{
    using namespace HostFactories;
    Register<ControlView>(kControlViewImpl);
    Register<PanelControlData>(kPanelControlDataImpl);
    Register<TriStateControlData>(kTriStateControlDataImpl);
    Register<TextControlData>(kTextControlDataImpl);
    Register<DropDownTextControlData>(kDropDownTextControlDataImpl);
    Register<StringListControlData>(kStringListControlDataImpl);
    Register<DropDownListController>(kDropDownListControllerImpl);
    Register<ComboBoxListController>(kComboBoxListControllerImpl);
    Register<TextEditSelection>(kTextEditSelectionImpl);
    Register<DVEditBoxEventHandler>(kEditBoxEventHandlerImpl);
    Register<StartEndData>(kStartEndDataImpl);
    Register<WidgetParent>(kWidgetParentImpl);

    // Interface and implementation pairs shared by several classes below.
    const std::pair<uint32, uint32> view{IID_ICONTROLVIEW, kControlViewImpl};
    const std::pair<uint32, uint32> subject{IID_ISUBJECT, kSubjectImpl};
    const std::pair<uint32, uint32> parent{IID_IWIDGETPARENT, kWidgetParentImpl};
    const std::pair<uint32, uint32> panel{IID_IPANELCONTROLDATA, kPanelControlDataImpl};
    const std::pair<uint32, uint32> state{IID_ITRISTATECONTROLDATA, kTriStateControlDataImpl};
    const std::pair<uint32, uint32> text{IID_ITEXTCONTROLDATA, kTextControlDataImpl};
    const std::pair<uint32, uint32> list{IID_ISTRINGLISTCONTROLDATA, kStringListControlDataImpl};
    // A dialog panel is a panel with an observer added.
    DefineClass(kDialogPanelBoss, "kDialogPanelBoss",
                {view, parent, subject, panel, {IID_IOBSERVER, kPlainDialogObserverImpl}});
    DefineClass(kPanelWidgetBoss, "kPanelWidgetBoss", {view, parent, subject, panel});
    DefineClass(kButtonWidgetBoss, "kButtonWidgetBoss", {view, parent, subject, state});
    DefineClass(kRadioButtonWidgetBoss, "kRadioButtonWidgetBoss", {view, parent, subject, state});
    // A checkbox carries text for its label alongside its tri-state.
    DefineClass(kCheckBoxWidgetBoss, "kCheckBoxWidgetBoss", {view, parent, subject, state, text});
    DefineClass(kStaticTextWidgetBoss, "kStaticTextWidgetBoss", {view, parent, subject, text});
    DefineClass(kEditBoxWidgetBoss, "kEditBoxWidgetBoss",
                {view, parent, subject, text, {IID_ITEXTEDITSELECTION, kTextEditSelectionImpl},
                 {IID_IEVENTHANDLER, kEditBoxEventHandlerImpl}});
    DefineClass(kComboBoxWidgetBoss, "kComboBoxWidgetBoss",
                {view, parent, subject, text, list, {IID_IDROPDOWNLISTCONTROLLER, kComboBoxListControllerImpl},
                 {IID_ITEXTEDITSELECTION, kTextEditSelectionImpl}});
    // A drop-down's text interface maps text onto the chosen entry, while a combo box keeps free
    // text and copies the chosen entry into it.
    DefineClass(kDropDownListWidgetBoss, "kDropDownListWidgetBoss",
                {view, parent, subject, list, {IID_IDROPDOWNLISTCONTROLLER, kDropDownListControllerImpl},
                 {IID_ITEXTCONTROLDATA, kDropDownTextControlDataImpl}});
}

// Registers RegisterWidgets during static initialisation so that it runs when the host starts.
const bool gHooked = HostStartHooks::Add(&RegisterWidgets);

} // namespace
