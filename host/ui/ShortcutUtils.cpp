/*
 * Converts between key shortcuts and their display text, and keeps a table that binds a context
 * name, key and modifier set to an action. GetShortcutString writes the modifiers in the fixed
 * order Ctrl, Alt, Shift, each followed by "+", and then the key. ParseShortcutString reads such
 * text back, ignoring ASCII case and accepting each name in English or translated. Bindings live
 * in one map per instance, set and cleared by SetShortcutForAction and looked up by
 * GetActionForShortcut. At host start the implementation is added to the existing utilities boss.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IShortcutContext.h"
#include "IShortcutUtils.h"

#include <map>
#include <tuple>

#include <string>
#include <vector>

namespace {

struct Modifier
{
    int16 bit;
    const char* name;
};
const Modifier kModifiers[] = {
    {kShortcutModifierCtrl, "Ctrl"}, {kShortcutModifierAlt, "Alt"}, {kShortcutModifierShift, "Shift"}};

const char* const kKeypadName = "Num ";
const char* const kSpaceName = "Space";

// When translated is false the English text is returned unchanged; otherwise it is marked
// translatable and translated.
PMString Name(const char* english, bool16 translated)
{
    PMString name(english, translated ? PMString::kTranslateDuringCall : PMString::kDontTranslateDuringCall);
    if (translated)
        name.Translate();
    return name;
}

// Folds only ASCII A-Z, so other letters still compare case-sensitively.
std::u16string Lower(const PMString& s)
{
    std::u16string out;
    for (char16_t c : s.UTF16()) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        out.push_back(c);
    }
    return out;
}

/// Whether a part of the text names the English word or its translation.
bool Names(const std::u16string& part, const char* english)
{
    // Checks both forms, so text written in either language parses.
    return part == Lower(Name(english, kFalse)) || part == Lower(Name(english, kTrue));
}

class ShortcutUtils : public CPMUnknown<IShortcutUtils>
{
public:
    explicit ShortcutUtils(IPMUnknown* boss) : CPMUnknown<IShortcutUtils>(boss) {}

    PMString GetShortcutString(const VirtualKey& key, int16 modifiers, bool16 translated) const override
    {
        PMString text;
        text.SetTranslatable(kFalse);
        const uint32 code = key.GetVirtualKey();
        // An invalid key gives empty text, without any modifier names.
        if (!key.IsValid())
            return text;
        for (const Modifier& m : kModifiers)
            if (modifiers & m.bit) {
                text += Name(m.name, translated);
                text += "+";
            }
        // Keypad digits are taken as ten contiguous codes from kVirtualKeypadDigit0, so keypad 7
        // with Ctrl and Shift gives "Ctrl+Shift+Num 7".
        if (code >= kVirtualKeypadDigit0 && code <= kVirtualKeypadDigit0 + 9) {
            text += Name(kKeypadName, translated);
            text.AppendNumber(static_cast<int32>(code - kVirtualKeypadDigit0));
        } else if (code == ' ') {
            text += Name(kSpaceName, translated);
        } else if (code > ' ' && code < 0xFFFF) {
            text.Append(static_cast<UTF32TextChar>(code));
        } else {
            return PMString();
        }
        return text;
    }

    bool16 ParseShortcutString(const PMString& text, VirtualKey& key, int16& modifiers,
                               bool16& usesKeypad) const override
    {
        // The key is what follows the last "+" that is not the text's last character ("Ctrl++" is Ctrl
        // with the key "+").
        const std::u16string all = Lower(text);
        std::vector<std::u16string> parts;
        size_t from = 0;
        // Tracing "ctrl++": the "+" at index 4 splits off "ctrl", and the one at index 5 is the
        // last character, so it becomes the key. "+" alone is a single part because i > from
        // fails.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == u'+' && i > from && i + 1 < all.size()) {
                parts.push_back(all.substr(from, i - from));
                from = i + 1;
            }
        parts.push_back(all.substr(from));
        int16 mods = 0;
        // Every part but the last must name a modifier, and an unknown one rejects the whole text;
        // a repeated modifier only sets its bit again.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            bool known = false;
            for (const Modifier& m : kModifiers)
                if (Names(parts[i], m.name)) {
                    mods = static_cast<int16>(mods | m.bit);
                    known = true;
                }
            if (!known)
                return kFalse;
        }
        const std::u16string last = parts.back();
        uint32 code = 0;
        bool keypad = false;
        // Tries the English and then the translated keypad prefix; a match needs exactly one digit
        // after the prefix, as in "num 3".
        for (const bool translated : {false, true}) {
            const std::u16string prefix = Lower(Name(kKeypadName, translated));
            if (last.size() == prefix.size() + 1 && last.compare(0, prefix.size(), prefix) == 0 &&
                last.back() >= u'0' && last.back() <= u'9') {
                code = kVirtualKeypadDigit0 + static_cast<uint32>(last.back() - u'0');
                keypad = true;
            }
        }
        if (!keypad) {
            // The key character is read from the original text. Only a-z are raised to uppercase,
            // and empty text or a multi-character key other than the space name is rejected.
            const std::u16string& units = text.UTF16();
            if (Names(last, kSpaceName))
                code = ' ';
            else if (last.size() == 1 && units.back() > u' ') {
                char16_t c = units.back();
                if (c >= u'a' && c <= u'z')
                    c = static_cast<char16_t>(c - u'a' + u'A');
                code = c;
            } else
                return kFalse;
        }
        // The outputs are written only on success; a rejected text leaves key, modifiers and
        // usesKeypad unchanged.
        key = VirtualKey(code);
        modifiers = mods;
        usesKeypad = keypad;
        return kTrue;
    }

    ActionID GetActionForShortcut(const IShortcutContext* context, const VirtualKey& key, int16 modifiers,
                                  int32* other) const override
    {
        // other counts bindings of the same key and modifiers in other contexts, and it is zeroed
        // even when the lookup returns early.
        if (other)
            *other = 0;
        if (!context || !key.IsValid())
            return ActionID();
        const std::u16string name = context->GetContextName().UTF16();
        ActionID found;
        // Scans the whole map because it is ordered by context name first, so matches for one key
        // are spread across contexts; a default ActionID means no binding here.
        for (const auto& binding : fBindings)
            if (std::get<1>(binding.first) == key.GetVirtualKey() && std::get<2>(binding.first) == modifiers) {
                if (std::get<0>(binding.first) == name)
                    found = binding.second;
                else if (other)
                    ++*other;
            }
        return found;
    }

    void SetShortcutForAction(const PMString& contextName, const VirtualKey& key, int16 modifiers,
                              ActionID action) override
    {
        const auto where = std::make_tuple(contextName.UTF16(), key.GetVirtualKey(), modifiers);
        // Binding the default ActionID removes the entry instead, so the map never stores empty
        // actions; erasing an absent entry does nothing.
        if (action == ActionID())
            fBindings.erase(where);
        else
            fBindings[where] = action;
    }

private:
    // Keyed by context name in UTF-16, virtual key code and modifier bits; each triple binds at
    // most one action.
    std::map<std::tuple<std::u16string, uint32, int16>, ActionID> fBindings;
};

void RegisterShortcutUtils()
{
    HostFactories::Register<ShortcutUtils>(kShortcutUtilsImpl);
    ObjectModel::Instance().AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ISHORTCUTUTILS),
                                                ImplementationID(kShortcutUtilsImpl));
}

const bool gHooked = HostStartHooks::Add(&RegisterShortcutUtils);

} // namespace
