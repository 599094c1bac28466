#pragma once
#include "CreateObject.h"
#include "IGraphicsPort.h"
#include "UIIDs.h"

#include <string>
#include <vector>

/// A widget of a dialog description.
class IControlView;

struct WidgetDescription
{
    std::string kind;          ///< panel, button, static, edit, combo, dropdown, radio, checkbox, treeview,
                               ///< treenode (a tree row), expander (a tree row's expander)
    WidgetID id;
    ClassID cls;               ///< the kind's host class unless the description names a class of its own
    bool enabled = true;
    bool visible = true;
    int32 group = 0;           ///< radio group
    std::string text;          ///< UTF-8
    bool translate = true;     ///< whether text and items are keys to translate
    std::vector<std::string> items;
    int32 selected = -1;
    bool selectedState = false;
    bool focus = false;
    bool hasFrame = false;
    PMRect frame;              ///< "left top right bottom"
    std::vector<WidgetDescription> children;
};

/// A dialog ('VIEW' resource) of a plug-in: its panel class (a class whose parent is kDialogPanelBoss, or
/// that class itself), its title and its widgets.
struct DialogDescription
{
    int32 id = 0;
    bool hasLanguage = false;
    uint16 language = 0;
    ClassID panelClass;
    std::string title;
    std::vector<WidgetDescription> widgets;
};

/// A view ('VIEW' resource) that is no dialog, such as the row of a tree: one widget with its nested ones.
struct ViewDescription
{
    int32 id = 0;
    bool hasLanguage = false;
    uint16 language = 0;
    WidgetDescription widget;
};

/// A menu action of a plug-in: the boss class of its component, its default title and its menu path.
struct ActionDescription
{
    ActionID id;
    ClassID component;
    std::string title;
    std::string menu;
};

/// The user-interface resources of a plug-in, read from the same declarative file as its boss classes:
///
///   <dialog id="7001" class="0xE7181" title="SortDialogTitleKey" language="0x0409">
///     <widget kind="dropdown" id="0xE7182" selected="0" enabled="false"><item>Text</item></widget>
///     <widget kind="radio" id="0xE7184" group="1" state="selected"/>
///     <widget kind="edit" id="0xE719D" class="0xE7183" text="=" translate="false" focus="true"/>
///     <widget kind="panel" id="0x10"> ...nested widgets... </widget>
///     <widget kind="button" id="ok" text="OK"/>
///   </dialog>
///   <action id="0xE7181" component="0xE7180" title="SortActionKey" menu="Table:Formulas"/>
///   <view id="1200"><widget kind="treenode" id="0x10" frame="0 0 200 18"> ... </widget></view>
///
/// IDs are numbers (decimal or 0x hex); the widget IDs "ok" and "cancel" name the standard buttons.
/// A dialog without a language serves every language.
struct PluginUIResources
{
    std::vector<DialogDescription> dialogs;
    std::vector<ViewDescription> views;
    std::vector<ActionDescription> actions;

    /// Reads the user-interface part of a resource file; false with a reason when it is missing or malformed.
    static bool Read(const std::string& path, PluginUIResources& out, std::string& error);
};

namespace UIResources {
/// The user-interface resources of a loaded plug-in (read once and kept until the host stops); false when
/// the plug-in is not loaded or its file is malformed.
PUBLIC_DECL bool ForPlugIn(PluginID plugin, PluginUIResources& out);
/// Forgets what was read (host stop).
PUBLIC_DECL void Forget();
/// A new widget (one reference) made from its description, with its nested widgets; null when a class is
/// unknown or is no widget. The first widget asking for the focus is written to focus.
PUBLIC_DECL IControlView* MakeWidget(const WidgetDescription& description, IControlView*& focus);
} // namespace UIResources

struct RsrcSpec;
class IDataBase;
/// A new widget (asked for an interface, one reference) made from a plug-in's 'VIEW' resource that is no
/// dialog: the one of the locale's user-interface language when there is one, else the one without a
/// language; null when there is none. Widgets are not persistent: the database is not used.
PUBLIC_DECL IPMUnknown* CreateObject(IDataBase* db, const RsrcSpec& spec, PMIID iid);
