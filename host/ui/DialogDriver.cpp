#include "DialogDriver.h"

#include "BossObject.h"
#include "IControlView.h"
#include "IDialog.h"
#include "IDropDownListController.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "ITextControlData.h"
#include "ITextEditSelection.h"
#include "IWindow.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"

namespace {

/// Whether a widget's class is, or inherits from, a host widget class.
bool IsKindOf(const IControlView* widget, uint32 cls)
{
    // Walks the boss class and its parents through the object model until it matches cls, reaching
    // an invalid class, a class the model cannot find, or 100 levels, whichever comes first; e.g.
    // a subclass of kCheckBoxWidgetBoss matches one level up.
    const BossObject* boss = BossObject::FromInterface(widget);
    ClassID at = boss ? boss->GetClass() : kInvalidClass;
    for (int32 depth = 0; at.IsValid() && depth < 100; ++depth) {
        if (at == ClassID(cls))
            return true;
        ClassDefinition def;
        // A class missing from the object model ends the walk as no match.
        if (!ObjectModel::Instance().FindClass(at, def))
            return false;
        at = def.parent;
    }
    return false;
}

} // namespace

DialogDriver::DialogDriver(IDialog* dialog) : fDialog(dialog) {}

bool DialogDriver::IsOpen() const
{
    return fDialog && fDialog->IsOpen();
}

IControlView* DialogDriver::Find(WidgetID id) const
{
    // A null dialog gives a null panel, so every lookup through Find then yields null.
    InterfacePtr<IPanelControlData> panel(fDialog ? fDialog->GetDialogPanel() : nullptr,
                                          PMIID(IID_IPANELCONTROLDATA));
    // A depth of 9999 makes the search reach widgets inside nested panels, not only direct
    // children.
    return panel ? panel->FindWidget(id, 9999) : nullptr;
}

bool DialogDriver::IsEnabled(WidgetID id) const
{
    IControlView* w = Find(id);
    return w && w->IsEnabled();
}

std::string DialogDriver::Text(WidgetID id) const
{
    InterfacePtr<ITextControlData> text(Find(id), PMIID(IID_ITEXTCONTROLDATA));
    // A widget without text data, or no widget, reads as an empty string.
    return text ? text->GetString().GetUTF8String() : std::string();
}

std::vector<std::string> DialogDriver::Entries(WidgetID id) const
{
    std::vector<std::string> out;
    InterfacePtr<IStringListControlData> list(Find(id), PMIID(IID_ISTRINGLISTCONTROLDATA));
    // The null check inside the loop condition makes a missing list give an empty vector.
    for (int32 i = 0; list && i < list->Length(); ++i)
        out.push_back(list->GetString(i).GetUTF8String());
    return out;
}

int32 DialogDriver::Selected(WidgetID id) const
{
    InterfacePtr<IDropDownListController> chosen(Find(id), PMIID(IID_IDROPDOWNLISTCONTROLLER));
    return chosen ? chosen->GetSelected() : -1;
}

ITriStateControlData::TriState DialogDriver::State(WidgetID id) const
{
    InterfacePtr<ITriStateControlData> state(Find(id), PMIID(IID_ITRISTATECONTROLDATA));
    // A missing widget reads as kUnselected, so it cannot be told apart from an unchecked one.
    return state ? state->GetState() : ITriStateControlData::kUnselected;
}

std::pair<int32, int32> DialogDriver::Selection(WidgetID id) const
{
    InterfacePtr<ITextEditSelection> selection(Find(id), PMIID(IID_ITEXTEDITSELECTION));
    return selection ? std::make_pair(selection->GetSelectionStart(), selection->GetSelectionEnd())
                     : std::make_pair(-1, -1);
}

WidgetID DialogDriver::Focus() const
{
    InterfacePtr<IWindowFocus> focus(fDialog, PMIID(IID_IWINDOWFOCUS));
    IControlView* w = focus ? focus->GetKeyFocus() : nullptr;
    return w ? w->GetWidgetID() : kInvalidWidgetID;
}

// The single gate for every action: the dialog must be open and the widget enabled and visible,
// and the result is whether the key focus actually moved, so a refused focus change fails the
// action.
bool DialogDriver::Use(IControlView* widget)
{
    if (!IsOpen() || !widget || !widget->IsEnabled() || !widget->IsVisible())
        return false;
    InterfacePtr<IWindowFocus> focus(fDialog, PMIID(IID_IWINDOWFOCUS));
    return focus && focus->SetKeyFocus(widget);
}

bool DialogDriver::SetFocus(WidgetID id)
{
    return Use(Find(id));
}

bool DialogDriver::Type(WidgetID id, const std::string& utf8)
{
    IControlView* w = Find(id);
    InterfacePtr<ITextControlData> text(w, PMIID(IID_ITEXTCONTROLDATA));
    InterfacePtr<ITextEditSelection> editable(w, PMIID(IID_ITEXTEDITSELECTION));
    // The interfaces are checked before Use, so a widget that cannot take text never receives the
    // focus.
    if (!text || !editable || !Use(w))
        return false;
    PMString typed = PMString::FromUTF8(utf8);
    typed.SetTranslatable(kFalse);
    text->SetString(typed, kTrue, kTrue);
    return true;
}

bool DialogDriver::Select(WidgetID id, int32 start, int32 end)
{
    IControlView* w = Find(id);
    InterfacePtr<ITextEditSelection> selection(w, PMIID(IID_ITEXTEDITSELECTION));
    if (!selection || !Use(w))
        return false;
    // start and end are passed on unchecked.
    selection->Select(start, end);
    return true;
}

bool DialogDriver::Choose(WidgetID id, int32 index)
{
    IControlView* w = Find(id);
    InterfacePtr<IDropDownListController> chosen(w, PMIID(IID_IDROPDOWNLISTCONTROLLER));
    InterfacePtr<IStringListControlData> list(w, PMIID(IID_ISTRINGLISTCONTROLDATA));
    // The index is checked against the list length before Use moves the focus; e.g. with 3
    // entries, index 3 returns false and leaves the focus where it was.
    if (!chosen || !list || index < 0 || index >= list->Length() || !Use(w))
        return false;
    chosen->Select(index, kTrue, kTrue);
    return true;
}

bool DialogDriver::Click(WidgetID id)
{
    return Click(Find(id));
}

bool DialogDriver::Click(IControlView* w)
{
    InterfacePtr<ITriStateControlData> state(w, PMIID(IID_ITRISTATECONTROLDATA));
    if (!state || !Use(w))
        return false;
    // A toggle: any state other than selected, mixed included, becomes kSelected.
    if (IsKindOf(w, kCheckBoxWidgetBoss) || IsKindOf(w, kTreeExpanderWidgetBoss)) {
        state->SetState(state->IsSelected() ? ITriStateControlData::kUnselected : ITriStateControlData::kSelected);
    } else if (IsKindOf(w, kRadioButtonWidgetBoss)) {
        state->SetState(ITriStateControlData::kSelected);
    } else {
        // A push button is down only while it is pressed.
        state->SetState(ITriStateControlData::kSelected);
        state->SetState(ITriStateControlData::kUnselected, kTrue, kFalse);
    }
    return true;
}

bool DialogDriver::PressOK()
{
    // True only when the click succeeded and the dialog then closed; a dialog that stays open,
    // such as one with a widget in error, gives false.
    return Click(kOKButtonWidgetID) && !IsOpen();
}

bool DialogDriver::PressCancel()
{
    return Click(kCancelButton_WidgetID) && !IsOpen();
}
