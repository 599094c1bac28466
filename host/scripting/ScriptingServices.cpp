// The host's scripting services on the utilities boss and the session.
#include "CPMUnknown.h"
#include "FactoryTemplates.h"
#include "HostIDs.h"
#include "HostStartHooks.h"
#include "IScriptErrorUtils.h"
#include "IScriptUtils.h"
#include "IUnitOfMeasure.h"
#include "ObjectModel.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Formats a script ID as four characters, high byte first, when every byte is printable ASCII
// (0x20 to 0x7E). Otherwise it gives eight hex digits, so a value of 1 gives "0x00000001". The
// 16-byte buffer holds either form with its terminator.
std::string ScriptIDText(const ScriptID& id)
{
    char text[16];
    const uint32 v = id.Get();
    bool printable = true;
    // Checks the four bytes from the top down; one byte outside the printable range switches the
    // whole ID to hex.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint32 c = (v >> shift) & 0xFF;
        printable = printable && c >= 0x20 && c < 0x7F;
    }
    if (printable)
        std::snprintf(text, sizeof text, "%c%c%c%c", char(v >> 24), char(v >> 16), char(v >> 8), char(v));
    else
        std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

class ScriptErrorUtils : public CPMUnknown<IScriptErrorUtils>
{
public:
    explicit ScriptErrorUtils(IPMUnknown* boss) : CPMUnknown<IScriptErrorUtils>(boss) {}

    // Sets the error string only when request data is given, but returns the error code either
    // way, so a caller can pass null and still return the result.
    ErrorCode SetMissingRequiredParameterErrorData(IScriptRequestData* data, const ScriptID& id) override
    {
        if (data)
            data->SetErrorString(Text("Missing required parameter '" + ScriptIDText(id) + "'."));
        return kMissingRequiredParameterError;
    }

    // The caller's error code is only shown in the message, in hex; the returned code is always
    // kInvalidParameterError.
    ErrorCode SetInvalidParameterErrorData(IScriptRequestData* data, const ScriptID& id, ErrorCode error) override
    {
        if (data) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%X", static_cast<uint32>(error));
            data->SetErrorString(Text("Invalid value for parameter '" + ScriptIDText(id) + "' (error " + code + ")."));
        }
        return kInvalidParameterError;
    }

private:
    // Wraps the UTF-8 text as a non-translatable string, so the message is shown as built and not
    // looked up for translation.
    static PMString Text(const std::string& s)
    {
        PMString t = PMString::FromUTF8(s);
        t.SetTranslatable(kFalse);
        return t;
    }
};

class ScriptUtilsService : public CPMUnknown<IScriptUtils>
{
public:
    explicit ScriptUtilsService(IPMUnknown* boss) : CPMUnknown<IScriptUtils>(boss) {}
    WideString ScriptIDToString(const ScriptID& id) const override { return WideString(ScriptIDText(id).c_str()); }
};

/// A unit read from "<number><blanks><abbreviation>"; the first unit also reads a bare number.
class Unit final : public IUnitOfMeasure
{
public:
    // pointsPerUnit converts the number read into points; bare lets a number with no abbreviation
    // count in this unit.
    Unit(const char* name, double pointsPerUnit, std::vector<std::string> abbreviations, bool bare)
        : fName(name), fPointsPerUnit(pointsPerUnit), fAbbreviations(std::move(abbreviations)), fBare(bare)
    {
    }

    PMString GetName() const override { return PMString(fName, PMString::kDontTranslateDuringCall); }

    // Trims the text, reads a leading decimal number, then matches the trimmed rest exactly and
    // case-sensitively against the abbreviations; blanks between number and abbreviation are
    // allowed. Example: " 2 in " gives 2 × 72 = 144 points. The third argument is unused, and on
    // refusal points is left unchanged.
    bool16 StringToUnits(const PMString& text, PMReal& points, int32) const override
    {
        std::string s = text.GetUTF8String();
        Trim(s);
        double value = 0;
        size_t used = 0;
        if (!ReadNumber(s, value, used))
            return kFalse;
        std::string rest = s.substr(used);
        Trim(rest);
        // A number with nothing after it is refused unless this unit reads bare numbers.
        if (rest.empty()) {
            if (!fBare)
                return kFalse;
            points = value * fPointsPerUnit;
            return kTrue;
        }
        for (const std::string& a : fAbbreviations) {
            if (rest == a) {
                points = value * fPointsPerUnit;
                return kTrue;
            }
            // Picas may carry points after the abbreviation: "3p6" is 3 picas and 6 points.
            if (a == "p" && rest.size() > 1 && rest[0] == 'p') {
                double extra = 0;
                size_t n = 0;
                std::string tail = rest.substr(1);
                if (ReadNumber(tail, extra, n) && n == tail.size() && extra >= 0) {
                    // The points take the sign of the picas: "3p6" gives 3 × 12 + 6 = 42 points,
                    // and "-3p6" gives -36 - 6 = -42.
                    points = value * fPointsPerUnit + (value < 0 ? -extra : extra);
                    return kTrue;
                }
            }
        }
        return kFalse;
    }

private:
    // Strips spaces and tabs only, from both ends; an all-blank string becomes empty.
    static void Trim(std::string& s)
    {
        const size_t b = s.find_first_not_of(" \t");
        const size_t e = s.find_last_not_of(" \t");
        s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    }

    /// A decimal number in the C locale at the start of s (no exponent, no hex, no inf/nan).
    static bool ReadNumber(const std::string& s, double& value, size_t& used)
    {
        // Scans an optional sign, digits, and an optional point followed by more digits. At least
        // one digit must appear in total, so ".5" and "5." are read but "+" and "." are not.
        // Example: "12.5mm" stops at index 4.
        size_t i = 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i, ++digits;
        }
        if (!digits)
            return false;
        // The locale is made once and kept; parsing in the C locale makes '.' the decimal point
        // whatever the process locale is.
        static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        const std::string number = s.substr(0, i);
        // Only the scanned prefix is passed, so strtod_l cannot read an exponent or a hex form
        // beyond it.
        value = strtod_l(number.c_str(), nullptr, cLocale);
        used = i;
        // A digit string too long for a double yields infinity and is refused.
        return std::isfinite(value);
    }

    const char* fName;
    double fPointsPerUnit;
    std::vector<std::string> fAbbreviations;
    bool fBare;
};

class UnitOfMeasureList : public CPMUnknown<IUnitOfMeasureList>
{
public:
    // The order fixes the indexes GetUnit gives: points, at index 0, is the only unit that reads a
    // bare number.
    explicit UnitOfMeasureList(IPMUnknown* boss) : CPMUnknown<IUnitOfMeasureList>(boss)
    {
        fUnits.emplace_back(new Unit("points", 1.0, {"pt", "pts", "points"}, true));
        fUnits.emplace_back(new Unit("picas", 12.0, {"p", "pc", "picas"}, false));
        fUnits.emplace_back(new Unit("inches", 72.0, {"in", "inch", "inches", "\""}, false));
        // At 25.4 mm per inch, "25.4 mm" gives 72 points.
        fUnits.emplace_back(new Unit("millimeters", 72.0 / 25.4, {"mm"}, false));
        fUnits.emplace_back(new Unit("centimeters", 72.0 / 2.54, {"cm"}, false));
    }

    int32 CountUnits() const override { return static_cast<int32>(fUnits.size()); }
    // An index out of range gives null. The returned unit is owned by this list and lives as long
    // as the list does.
    const IUnitOfMeasure* GetUnit(int32 index) const override
    {
        return index >= 0 && index < CountUnits() ? fUnits[index].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<Unit>> fUnits;
};

// Fills a factory entry that makes, destroys and sizes T under the host plugin's ID for the given
// implementation ID.
template <class T>
void RegisterHost(uint32 impl)
{
    FactoryInfo info;
    info.plugin = kHostPluginID;
    info.impl = ImplementationID(impl);
    info.create = &CreateImplementation<T>;
    info.destroy = &DestroyImplementation<T>;
    info.size = &SizeOfImplementation<T>;
    ObjectModel::Instance().RegisterFactory(info);
}

// Registers factories for the three implementations first, then binds them: the two script
// utilities on the utilities boss and the unit list on the session boss.
void RegisterScriptingArea()
{
    RegisterHost<ScriptErrorUtils>(kScriptErrorUtilsImpl);
    RegisterHost<ScriptUtilsService>(kScriptUtilsHostImpl);
    RegisterHost<UnitOfMeasureList>(kUnitOfMeasureListImpl);
    ObjectModel& om = ObjectModel::Instance();
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ISCRIPTERRORUTILS), ImplementationID(kScriptErrorUtilsImpl));
    om.AddInterfaceToClass(ClassID(kUtilsBoss), PMIID(IID_ISCRIPTUTILS), ImplementationID(kScriptUtilsHostImpl));
    om.AddInterfaceToClass(ClassID(kSessionBoss), PMIID(IID_IUNITOFMEASURELIST),
                           ImplementationID(kUnitOfMeasureListImpl));
}

// Queues the registration among the host start hooks during static initialization; the constant
// only keeps Add's result.
const bool gRegistered = HostStartHooks::Add(&RegisterScriptingArea);

} // namespace
