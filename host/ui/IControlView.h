#pragma once
#include "IGraphicsPort.h"
#include "IPMUnknown.h"
#include "UIIDs.h"

/// A widget: its ID, whether it is enabled and shown, and the object that holds it (a panel widget or,
/// for a dialog's panel, the dialog window).
class IControlView : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICONTROLVIEW);

    virtual WidgetID GetWidgetID() const = 0;
    virtual void Enable(bool16 invalidate = kTrue) = 0;
    virtual void Disable(bool16 invalidate = kTrue) = 0;
    virtual bool16 IsEnabled() const = 0;
    virtual void Show(bool16 doShow = kTrue) = 0;
    virtual void Hide() = 0;
    virtual bool16 IsVisible() const = 0;
    /// The holder of the widget (borrowed), null for a widget outside any panel.
    virtual IPMUnknown* GetParent() const = 0;
    /// The radio group of a radio button (0 for none).
    virtual int32 GetGroup() const = 0;
    /// The widget's frame in its holder's coordinates.
    virtual PMRect GetFrame() const = 0;
    virtual void SetFrame(const PMRect& frame, bool16 invalidate = kTrue) = 0;
    /// Asks for the widget to be drawn again (after a change of its frame or content); headless, the
    /// request is counted.
    virtual void Invalidate() = 0;
    virtual int32 CountInvalidations() const = 0;

    /// Host use, when a dialog is built: the widget's ID, holder and radio group.
    virtual void SetWidgetID(WidgetID id) = 0;
    virtual void SetParent(IPMUnknown* parent) = 0;
    virtual void SetGroup(int32 group) = 0;
};
