#pragma once
#include "ITriStateControlData.h"
#include "PMString.h"
#include "UIIDs.h"

#include <string>
#include <vector>

class IControlView;
class IDialog;

/// Drives an open dialog the way a user does: a widget is used only while it is enabled, and using it
/// first gives it the key focus (so the widget that had it gives it up). Values are read from any widget.
class PUBLIC_DECL DialogDriver
{
public:
    explicit DialogDriver(IDialog* dialog);

    IDialog* GetDialog() const { return fDialog; }
    bool IsOpen() const;
    /// A widget of the dialog (borrowed), or null.
    IControlView* Find(WidgetID id) const;
    bool IsEnabled(WidgetID id) const;

    /// The text of a widget (a drop-down list: its chosen entry), UTF-8.
    std::string Text(WidgetID id) const;
    /// The entries of a list widget, UTF-8.
    std::vector<std::string> Entries(WidgetID id) const;
    /// The chosen entry of a list widget (-1 when none or no list).
    int32 Selected(WidgetID id) const;
    ITriStateControlData::TriState State(WidgetID id) const;
    /// The caret range of an edit box ({-1, -1} when none).
    std::pair<int32, int32> Selection(WidgetID id) const;
    /// The widget with the key focus (kInvalidWidgetID when none).
    WidgetID Focus() const;

    /// Types a text into an edit or combo box, replacing its text (caret at the end).
    bool Type(WidgetID id, const std::string& utf8);
    /// Puts the caret, or a selection, into an edit box.
    bool Select(WidgetID id, int32 start, int32 end);
    /// Chooses an entry of a list widget.
    bool Choose(WidgetID id, int32 index);
    /// Clicks a button, radio button, check box or tree expander (a check box or an expander toggles; a
    /// mixed box becomes selected).
    bool Click(WidgetID id);
    /// Clicks one widget of the dialog where several share an ID (the rows of a tree).
    bool Click(IControlView* widget);
    /// Moves the key focus to a widget.
    bool SetFocus(WidgetID id);
    /// Presses OK (true when the dialog closed) or Cancel.
    bool PressOK();
    bool PressCancel();

private:
    bool Use(IControlView* widget);
    IDialog* fDialog;
};
