/*
 * Defines the attribute classes the styling tests use, and builds and prints attribute lists of
 * them. Classes() is the single table of these classes. Define, called after the host starts,
 * gives each class not already in the host catalogue an ITestValueAttr and a TestAttrReport, and
 * that report takes its answers from the table through Info. Make and Show handle catalogue
 * classes through IAttrValue and the others through ITestValueAttr.
 */
#include "TestAttrs.h"

#include "BossObject.h"
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "AttributeCatalogue.h"
#include "IAttrReport.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "TextIDs.h"

namespace TestAttrs {

namespace {

constexpr uint32 kAttrReportImpl = 0x7E342;

// Searches Classes() in order and returns null for a class not in the table.
const ClassInfo* Info(ClassID cls)
{
    for (const ClassInfo& c : Classes())
        if (ClassID(c.cls) == cls)
            return &c;
    return nullptr;
}

/// How a test attribute composes: its strand and whether clearing keeps it (sharable) come from its entry.
class TestAttrReport : public CPMUnknown<IAttrReport>
{
public:
    explicit TestAttrReport(IPMUnknown* boss) : CPMUnknown<IAttrReport>(boss) {}
    PMString* CreateDescription() const override { return nullptr; }
    bool16 IsSharable() const override
    {
        // The class is read from the boss this interface belongs to, so one implementation serves
        // every defined class; an unlisted class is not sharable.
        const ClassInfo* info = Info(BossObject::FromInterface(this)->GetClass());
        return info && info->kept;
    }
    int32 GetChangeImpact() const override { return 1; }
    int32 GetWidthImpact() const override { return 0; }
    bool16 IsParagraphAttribute() const override
    {
        const ClassInfo* info = Info(BossObject::FromInterface(this)->GetClass());
        return info && info->paragraph;
    }
    void TellComposition(const ITextModel*, int32, IComposeAdornments*) const override {}
    void CompositionReset() override {}
};

/// The CJK classes are the host catalogue's own; they hold their value in IAttrValue.
bool IsCatalogueClass(uint32 cls)
{
    return AttributeCatalogue::Find(ClassID(cls)) != nullptr;
}

} // namespace

const std::vector<ClassInfo>& Classes()
{
    // Built once, on the first call; the names here are what Show prints.
    static const std::vector<ClassInfo> classes = {
        {kSize, "size", false, false},     {kColor, "color", false, false},  {kNote, "note", false, true},
        {kAlign, "align", true, false},    {kIndent, "indent", true, false}, {kParaNote, "pnote", true, true},
        {kKenten, "kenten", false, false}, {kRuby, "ruby", false, false},    {kTcy, "tcy", false, false},
    };
    return classes;
}

void Define()
{
    testkit::RegisterTestValueAttr();
    HostFactories::Register<TestAttrReport>(kAttrReportImpl);
    for (const ClassInfo& c : Classes())
        if (!IsCatalogueClass(c.cls))
            HostFactories::DefineClass(c.cls, c.name, {{ITestValueAttr::kDefaultIID, testkit::kTestValueAttrImpl},
                                                       {IID_IATTRREPORT, kAttrReportImpl}});
}

AttributeBossList Make(std::initializer_list<std::pair<uint32, int32>> values)
{
    AttributeBossList list;
    for (const auto& v : values) {
        // Each pair creates a new attribute object of that class, sets its value and applies it to
        // the list.
        if (IsCatalogueClass(v.first)) {
            InterfacePtr<IAttrValue> attr(CreateObject2<IAttrValue>(ClassID(v.first)));
            attr->SetIntValue(v.second);
            list.ApplyAttribute(attr);
            continue;
        }
        InterfacePtr<ITestValueAttr> attr(CreateObject2<ITestValueAttr>(ClassID(v.first)));
        attr->Set(v.second);
        list.ApplyAttribute(attr);
    }
    return list;
}

std::string Show(const AttributeBossList& list)
{
    std::string out;
    for (int32 i = 0; i < list.CountBosses(); ++i) {
        // Either interface may be null: the test interface is tried first, then IAttrValue, and a
        // class with neither or not in the table prints "?". For example, Make({{kSize, 12}})
        // shows as size=12.
        InterfacePtr<ITestValueAttr> attr(static_cast<ITestValueAttr*>(list.QueryBossN(i, ITestValueAttr::kDefaultIID)));
        InterfacePtr<IAttrValue> value(static_cast<IAttrValue*>(list.QueryBossN(i, IAttrValue::kDefaultIID)));
        const ClassInfo* info = Info(list.GetClassN(i));
        out += (out.empty() ? "" : ",") + std::string(info ? info->name : "?") + "=" +
               (attr ? std::to_string(attr->Get()) : value ? std::to_string(value->GetIntValue()) : std::string("?"));
    }
    return out;
}

} // namespace TestAttrs
