/*
 * Reads and writes the formula text attribute in tagged text, under a long tag name and a short
 * one. ImportValue splits an incoming value at its last TAB into the stored formula and the format
 * name, and writes both into the attribute's formula data. ExportValue joins the two the same way
 * and streams the result in the requested encoding.
 */
#include "CPMUnknown.h"
#include "CalcenzaID.h"
#include "IAttrImportExport.h"
#include "ICalcenzaFormulaData.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

#include <cstdio>
#include <string>

namespace {

constexpr UTF16TextChar kTab = 0x0009;

void WriteBytes(IPMStream* out, const char* text)
{
    std::string bytes(text);
    // Copying into a std::string gives the writable byte pointer that XferByte takes; the
    // terminating NUL is not sent.
    out->XferByte(reinterpret_cast<uint8*>(&bytes[0]), static_cast<uint32>(bytes.size()));
}

} // namespace

/// The formula attribute in tagged text: the value is the stored formula, a TAB and the format name.
class CalcenzaFormulaTextAttrImportExport : public CPMUnknown<IAttrImportExport>
{
public:
    explicit CalcenzaFormulaTextAttrImportExport(IPMUnknown* boss) : CPMUnknown<IAttrImportExport>(boss) {}

    PMString GetTagName() const override { return PMString("cQvFormulaField", PMString::kDontTranslateDuringCall); }
    PMString GetShortTagName() const override { return PMString("cqvff", PMString::kDontTranslateDuringCall); }
    void BeginImport() override {}

    int32 ImportValue(const PMString& value) override
    {
        const std::u16string& units = value.UTF16();
        // A value of exactly "0" is accepted and changes nothing.
        if (units == u"0")
            return 0;
        const size_t tab = units.rfind(kTab);
        // Returns 1 when there is no TAB or when fewer than two units come before the last TAB.
        // Splitting at the last TAB lets the formula contain tabs, but the format name cannot.
        if (tab == std::u16string::npos || tab < 2)
            return 1;
        InterfacePtr<ICalcenzaFormulaData> data(this, PMIID(IID_ICALCENZAFORMULADATA));
        if (data) {
            data->SetStoredFormula(WideString(units.substr(0, tab)));
            data->SetFormulaFormat(WideString(units.substr(tab + 1)));
        }
        return 0;
    }

    ImplementationID GetValueImplementation() const override { return ImplementationID(kCalcenzaFormulaDataImpl); }
    ClassID GetAttributeClass() const override { return ClassID(kCalcenzaFormulaTextAttrBoss); }

    void ExportValue(IPMStream* out, int32 encoding, void*) const override
    {
        if (!out || !out->IsWriting())
            return;
        InterfacePtr<ICalcenzaFormulaData> data(this, PMIID(IID_ICALCENZAFORMULADATA));
        if (!data)
            return;
        // The whole value goes out, however long: a cut value would not import again.
        std::u16string value = data->GetStoredFormula().UTF16();
        value.push_back(kTab);
        value += data->GetFormulaFormat().UTF16();

        char escape[16];
        for (UTF16TextChar unit : value) {
            switch (encoding) {
            case kTaggedTextASCII:
                // Units below 0x80, including TAB and other control characters, go out raw; any
                // other unit becomes an escape such as <0x00E9> for U+00E9.
                if (unit < 0x80) {
                    uint8 b = static_cast<uint8>(unit);
                    out->XferByte(b);
                } else {
                    std::snprintf(escape, sizeof escape, "<0x%04X>", static_cast<unsigned>(unit));
                    WriteBytes(out, escape);
                }
                break;
            case kTaggedTextANSI:
                // Only TAB and units from 0x20 to 0x7F go out raw; everything else, including
                // other control characters, becomes an escape such as <00E9>.
                if (unit == kTab || (unit >= 0x20 && unit <= 0x7F)) {
                    uint8 b = static_cast<uint8>(unit);
                    out->XferByte(b);
                } else {
                    std::snprintf(escape, sizeof escape, "<%04X>", static_cast<unsigned>(unit));
                    WriteBytes(out, escape);
                }
                break;
            case kTaggedTextUnicode: {
                // Each UTF-16 unit goes out as one 16-bit value, so a surrogate pair is written as
                // its two halves.
                int16 u = static_cast<int16>(unit);
                out->XferInt16(u);
                break;
            }
            default: {
                // Other encodings keep only the low byte of each unit, so U+0141 is written as
                // 0x41.
                uint8 b = static_cast<uint8>(unit & 0xFF);
                out->XferByte(b);
                break;
            }
            }
        }
    }
};

CREATE_PMINTERFACE(CalcenzaFormulaTextAttrImportExport, kCalcenzaFormulaTextAttrImportExportImpl);
