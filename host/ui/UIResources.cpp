/*
 * Reads the user-interface part of a plug-in's declarative resource XML into dialog, view and
 * action descriptions, keeps them per plug-in, and builds widget trees from them.
 * PluginUIResources::Read parses the file with pugixml, and ReadWidgets recurses through nested
 * widget elements, using KindClass to map each kind to a widget class. ForPlugIn checks a
 * mutex-guarded cache and, on a miss, finds the loaded plug-in, reads its resource file and stores
 * the result. Forget is hooked to host stop and empties that cache. MakeWidget turns a description
 * into live widgets, and CreateObject picks the view for a resource spec and builds it.
 */
#include "UIResources.h"

#include "Host.h"
#include "IControlView.h"
#include "IDialogMgr.h"
#include "IDropDownListController.h"
#include "IPanelControlData.h"
#include "IStringListControlData.h"
#include "ITextControlData.h"
#include "ITriStateControlData.h"
#include "InterfacePtr.h"
#include "PluginResources.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pugixml.hpp>

namespace {

// Parses the whole string with strtoul base 0, so decimal, 0x hex and leading-zero octal are all
// accepted; for example "0xE7181" gives 946561, while null, "" or "12a" give false and leave out
// unchanged.
bool Number(const char* text, uint32& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 0);
    // Requiring end to reach the terminator rejects trailing text, and the bound rejects values
    // that fit a 64-bit unsigned long but not uint32.
    if (*end != '\0' || v > 0xFFFFFFFFul)
        return false;
    out = static_cast<uint32>(v);
    return true;
}

// A missing attribute yields the fallback; a present one goes through pugixml's as_bool, which is
// true only when the value starts with 1, t, T, y or Y.
bool Flag(const pugi::xml_node& node, const char* name, bool fallback)
{
    pugi::xml_attribute a = node.attribute(name);
    return a ? a.as_bool() : fallback;
}

ClassID KindClass(const std::string& kind)
{
    // Built once on first call; a function-local static is initialised thread-safely.
    static const std::map<std::string, uint32> classes = {
        {"panel", kPanelWidgetBoss},       {"button", kButtonWidgetBoss},
        {"static", kStaticTextWidgetBoss}, {"edit", kEditBoxWidgetBoss},
        {"combo", kComboBoxWidgetBoss},    {"dropdown", kDropDownListWidgetBoss},
        {"radio", kRadioButtonWidgetBoss}, {"checkbox", kCheckBoxWidgetBoss},
        {"treeview", kTreeViewWidgetBoss}, {"treenode", kTreeNodeWidgetBoss},
        {"expander", kTreeExpanderWidgetBoss}};
    auto it = classes.find(kind);
    // Any kind not in the table, including an absent kind attribute (empty value), yields
    // kInvalidClass.
    return it == classes.end() ? kInvalidClass : ClassID(it->second);
}

// An absent attribute counts as success and leaves has and language as they were; a present one
// must parse and fit 16 bits, so "0x0409" gives 1033 and "0x10000" fails.
bool ReadLanguage(const pugi::xml_node& node, bool& has, uint16& language)
{
    if (!node.attribute("language"))
        return true;
    uint32 value = 0;
    if (!Number(node.attribute("language").value(), value) || value > 0xFFFF)
        return false;
    has = true;
    language = static_cast<uint16>(value);
    return true;
}

// Appends one description per direct widget child, recursing for nested ones; on failure it sets
// error and returns false, possibly leaving earlier siblings already in out.
bool ReadWidgets(const pugi::xml_node& parent, std::vector<WidgetDescription>& out, std::string& error)
{
    for (pugi::xml_node node : parent.children("widget")) {
        WidgetDescription w;
        w.kind = node.attribute("kind").value();
        // The kind is resolved before any class attribute is read, so an unknown kind fails even
        // when the element names its own class.
        w.cls = KindClass(w.kind);
        if (!w.cls.IsValid()) {
            error = "unknown widget kind \"" + w.kind + "\"";
            return false;
        }
        const std::string id = node.attribute("id").value();
        uint32 n = 0;
        // A missing id reads as "", which Number rejects, so every widget needs an id.
        if (id == "ok")
            w.id = kOKButtonWidgetID;
        else if (id == "cancel")
            w.id = kCancelButton_WidgetID;
        else if (Number(id.c_str(), n))
            w.id = WidgetID(n);
        else {
            error = "bad widget id \"" + id + "\"";
            return false;
        }
        // An explicit class replaces the kind's class without any check that it is a widget class;
        // MakeWidget then returns null if it carries no control view.
        if (node.attribute("class")) {
            if (!Number(node.attribute("class").value(), n)) {
                error = "bad widget class";
                return false;
            }
            w.cls = ClassID(n);
        }
        w.enabled = Flag(node, "enabled", true);
        w.visible = Flag(node, "visible", true);
        w.translate = Flag(node, "translate", true);
        w.focus = Flag(node, "focus", false);
        w.group = node.attribute("group").as_int(0);
        w.text = node.attribute("text").value();
        // -1 means no chosen entry; MakeWidget only calls Select for values of 0 or more.
        w.selected = node.attribute("selected").as_int(-1);
        // Only the exact value "selected" sets the state; any other value leaves the widget
        // unselected.
        w.selectedState = std::string(node.attribute("state").value()) == "selected";
        if (node.attribute("frame")) {
            double l = 0, t = 0, r = 0, b = 0;
            char extra = 0;
            // The trailing %c catches extra text: "0 0 200 18" converts four fields and passes, "0
            // 0 200 18 x" converts five and "0 0 200" three, and both fail.
            if (std::sscanf(node.attribute("frame").value(), "%lf %lf %lf %lf %c", &l, &t, &r, &b, &extra) != 4) {
                error = "bad widget frame";
                return false;
            }
            w.hasFrame = true;
            w.frame.left = l;
            w.frame.top = t;
            w.frame.right = r;
            w.frame.bottom = b;
        }
        for (pugi::xml_node item : node.children("item"))
            w.items.push_back(item.text().get());
        // A nested failure returns with error already set by the deeper call, so the message names
        // the innermost problem.
        if (!ReadWidgets(node, w.children, error))
            return false;
        out.push_back(w);
    }
    return true;
}

// Read descriptions per plug-in; the mutex guards every access to the map.
struct Cache
{
    std::mutex mutex;
    std::map<PluginID, PluginUIResources> read;
};

Cache& TheCache()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& cache = *new Cache();
    return cache;
}

// Runs during static initialisation so that Forget is registered before the host can stop; the
// value itself is not used.
const bool gHooked = Host::AddStopHook(&UIResources::Forget);

// Translation is applied only when translate is set; the string is then marked not translatable
// before it is returned.
PMString ResourceText(const std::string& utf8, bool translate)
{
    PMString text = PMString::FromUTF8(utf8);
    text.SetTranslatable(translate);
    text.Translate();
    text.SetTranslatable(kFalse);
    return text;
}

} // namespace

// out is reset only after the file parses and has a plugin root, so those two failures leave out
// untouched, while a later failure leaves it partly filled. Dialogs, then views, then actions are
// read in that order, whatever their order in the file.
bool PluginUIResources::Read(const std::string& path, PluginUIResources& out, std::string& error)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) {
        error = path + ": " + parsed.description();
        return false;
    }
    pugi::xml_node root = doc.child("plugin");
    if (!root) {
        error = path + ": no <plugin>";
        return false;
    }
    out = PluginUIResources();
    for (pugi::xml_node node : root.children("dialog")) {
        DialogDescription d;
        uint32 n = 0, cls = 0;
        // A missing id or class reads as "", which Number rejects.
        if (!Number(node.attribute("id").value(), n) || !Number(node.attribute("class").value(), cls)) {
            error = path + ": a dialog needs an id and a class";
            return false;
        }
        d.id = static_cast<int32>(n);
        d.panelClass = ClassID(cls);
        if (!ReadLanguage(node, d.hasLanguage, d.language)) {
            error = path + ": bad dialog language";
            return false;
        }
        d.title = node.attribute("title").value();
        if (!ReadWidgets(node, d.widgets, error)) {
            // Wraps the widget error with file and dialog, for example "res.xml: dialog 7001:
            // unknown widget kind \"foo\"".
            error = path + ": dialog " + std::to_string(d.id) + ": " + error;
            return false;
        }
        out.dialogs.push_back(d);
    }
    for (pugi::xml_node node : root.children("view")) {
        ViewDescription v;
        uint32 n = 0;
        std::vector<WidgetDescription> widgets;
        if (!Number(node.attribute("id").value(), n) || !ReadLanguage(node, v.hasLanguage, v.language)) {
            error = path + ": a view needs an id (and a good language)";
            return false;
        }
        v.id = static_cast<int32>(n);
        // A view needs exactly one top-level widget; with zero or two, ReadWidgets succeeds, error
        // stays as it was, and the "needs one widget" text is used.
        if (!ReadWidgets(node, widgets, error) || widgets.size() != 1) {
            error = path + ": view " + std::to_string(v.id) + ": " + (error.empty() ? "needs one widget" : error);
            return false;
        }
        v.widget = widgets[0];
        out.views.push_back(v);
    }
    // Title and menu are optional and read as empty strings when absent.
    for (pugi::xml_node node : root.children("action")) {
        ActionDescription a;
        uint32 id = 0, component = 0;
        if (!Number(node.attribute("id").value(), id) || !Number(node.attribute("component").value(), component)) {
            error = path + ": an action needs an id and a component";
            return false;
        }
        a.id = ActionID(id);
        a.component = ClassID(component);
        a.title = node.attribute("title").value();
        a.menu = node.attribute("menu").value();
        out.actions.push_back(a);
    }
    return true;
}

namespace UIResources {

// The lock is held through the file read, so concurrent first requests for one plug-in read it
// once. Hits return a copy, and failed reads are not cached, so a malformed file is read again on
// each call.
bool ForPlugIn(PluginID plugin, PluginUIResources& out)
{
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto known = c.read.find(plugin);
    if (known != c.read.end()) {
        out = known->second;
        return true;
    }
    // Returns false when no loaded entry has this id together with a plug-in object.
    for (const LoadedPlugIn& p : Host::LoadedPlugIns()) {
        if (p.id != plugin || !p.plugIn)
            continue;
        std::string error;
        PluginUIResources read;
        if (!PluginUIResources::Read(PluginResources::PathForModule(p.plugIn->GetResourceFile().GetPath()), read,
                                     error))
            return false;
        // Caches the plug-in's descriptions only after a successful read.
        c.read[plugin] = read;
        out = read;
        return true;
    }
    return false;
}

// Once cleared, the next ForPlugIn reads each plug-in's file again.
void Forget()
{
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.read.clear();
}

} // namespace UIResources

// The InterfacePtr holds the created reference, so any early null return releases the partly built
// subtree, while view.forget passes that reference to the caller. focus is a borrowed pointer into
// the tree and is valid only while the tree lives.
IControlView* UIResources::MakeWidget(const WidgetDescription& d, IControlView*& focus)
{
    InterfacePtr<IControlView> view(static_cast<IControlView*>(CreateObject(d.cls, PMIID(IID_ICONTROLVIEW))));
    if (!view)
        return nullptr;
    view->SetWidgetID(d.id);
    view->SetGroup(d.group);
    if (d.hasFrame)
        view->SetFrame(d.frame, kFalse);
    if (!d.enabled)
        view->Disable();
    if (!d.visible)
        view->Hide();

    // Each facet is applied only if the class carries that interface, so, for example, items on a
    // button are silently ignored.
    InterfacePtr<IStringListControlData> list(view.get(), PMIID(IID_ISTRINGLISTCONTROLDATA));
    if (list)
        for (const std::string& item : d.items)
            list->AddString(ResourceText(item, d.translate));
    InterfacePtr<IDropDownListController> chosen(view.get(), PMIID(IID_IDROPDOWNLISTCONTROLLER));
    InterfacePtr<ITextControlData> text(view.get(), PMIID(IID_ITEXTCONTROLDATA));
    // Text is set before the selection, so a combo box with both ends up showing the chosen entry,
    // because ComboBoxListController::Chosen writes that entry's text.
    if (text && !d.text.empty())
        text->SetString(ResourceText(d.text, d.translate), kTrue, kFalse);
    // Items were added above, so the index can be in range; an index beyond the list becomes -1 in
    // DropDownListController::Select.
    if (chosen && d.selected >= 0)
        chosen->Select(d.selected, kTrue, kFalse);
    InterfacePtr<ITriStateControlData> state(view.get(), PMIID(IID_ITRISTATECONTROLDATA));
    // The widget has no parent yet, so UnselectGroup returns at once, and radio groups are not
    // reconciled while building.
    if (state && d.selectedState)
        state->SetState(ITriStateControlData::kSelected, kTrue, kFalse);
    if (d.focus)
        focus = view.get();

    InterfacePtr<IPanelControlData> nested(view.get(), PMIID(IID_IPANELCONTROLDATA));
    // Nested widgets need a class with a panel; otherwise the whole build fails.
    if (!d.children.empty() && !nested)
        return nullptr;
    for (const WidgetDescription& child : d.children) {
        // made takes the child's reference; AddWidget takes its own, so when made goes out of
        // scope the panel holds the only one.
        InterfacePtr<IControlView> made(MakeWidget(child, focus));
        if (!made)
            return nullptr;
        nested->AddWidget(made);
    }
    return view.forget();
}

IPMUnknown* CreateObject(IDataBase*, const RsrcSpec& spec, PMIID iid)
{
    PluginUIResources resources;
    if (spec.fType != kViewRsrcType || !UIResources::ForPlugIn(spec.fPlugin, resources))
        return nullptr;
    const ViewDescription* found = nullptr;
    // First pass: a view with the same id in the locale's UI language, where a later match
    // replaces an earlier one. Second pass, only if nothing matched: the first language-less view
    // with that id. For example, with view 1200 in 0x0409 and view 1200 without a language, a
    // 0x0409 locale gets the first and every other locale the second.
    for (const ViewDescription& v : resources.views)
        if (v.id == spec.fID && v.hasLanguage && v.language == spec.fLocale.GetUserInterfaceId())
            found = &v;
    for (const ViewDescription& v : resources.views)
        if (!found && v.id == spec.fID && !v.hasLanguage)
            found = &v;
    if (!found)
        return nullptr;
    IControlView* focus = nullptr;
    InterfacePtr<IControlView> view(UIResources::MakeWidget(found->widget, focus));
    // QueryInterface adds the caller's reference, and view releases the build reference on return;
    // an unsupported iid gives null and the tree is freed.
    return view ? view->QueryInterface(iid) : nullptr;
}
