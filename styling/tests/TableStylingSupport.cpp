/*
 * Implements the TableStylingTest fixture. Each test starts the host and loads the styling module,
 * and the host is stopped afterwards. Helpers build attribute lists from class/value pairs and
 * apply cell attributes through the table's commands. Other helpers read one attribute class back
 * as a real number from a table's cell, row, column or table overrides, and build plain table
 * fixtures.
 */
#include "TableStylingSupport.h"

#include "Host.h"
#include "IAttrValue.h"
#include "ITableAttrAccessor.h"
#include "ITableCommands.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"

void TableStylingTest::SetUp()
{
    Host::Start();
    std::string error;
    // An assertion in SetUp stops the test when the module fails to load, and prints the loader's
    // message.
    ASSERT_TRUE(Host::LoadPlugIn(QVSTYLING_MODULE, error)) << error;
}

void TableStylingTest::TearDown()
{
    Host::Stop();
}

AttributeBossList TableStylingTest::Attrs(std::initializer_list<std::pair<uint32, double>> values)
{
    AttributeBossList list;
    for (const auto& v : values) {
        // Each pair creates an attribute object of its class. A class that yields no IAttrValue
        // fails the expectation, is printed in hex, and is skipped so that the remaining pairs are
        // still applied.
        InterfacePtr<IAttrValue> attr(static_cast<IAttrValue*>(CreateObject(ClassID(v.first), PMIID(IID_IATTRVALUE))));
        EXPECT_TRUE(attr) << std::hex << v.first;
        if (!attr)
            continue;
        attr->SetRealValue(v.second);
        list.ApplyAttribute(attr);
    }
    return list;
}

namespace {
double ValueIn(const ITableAttrAccessor::AttrList& list, uint32 cls)
{
    // NAN means "no value": both an empty override list and a missing class give NAN, which
    // SameValue treats as equal to NAN.
    if (!list)
        return NAN;
    InterfacePtr<IAttrValue> value(static_cast<IAttrValue*>(list->QueryByClassID(ClassID(cls), PMIID(IID_IATTRVALUE))));
    return value ? value->GetRealValue() : NAN;
}
} // namespace

double TableStylingTest::CellValue(const UIDRef& table, int32 row, int32 col, uint32 cls)
{
    InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    return ValueIn(attrs->GetCellOverrides(GridAddress(row, col)), cls);
}

double TableStylingTest::RowValue(const UIDRef& table, int32 row, uint32 cls)
{
    InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    return ValueIn(attrs->GetRowOverrides(row, 0), cls);
}

double TableStylingTest::ColumnValue(const UIDRef& table, int32 col, uint32 cls)
{
    InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    return ValueIn(attrs->GetColumnOverrides(col, 0), cls);
}

double TableStylingTest::TableValue(const UIDRef& table, uint32 cls)
{
    InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    return ValueIn(attrs->GetTableOverrides(), cls);
}

void TableStylingTest::SetCell(const UIDRef& table, const GridArea& area, const AttributeBossList& attrs)
{
    InterfacePtr<ITableCommands> cmds(table, PMIID(IID_ITABLECOMMANDS));
    // An assertion in this helper only returns from the helper, so the calling test goes on
    // running after a failure.
    ASSERT_EQ(cmds->ApplyCellAttributes(area, attrs), kSuccess);
}

std::unique_ptr<testkit::TableFixture> TableStylingTest::Plain(int32 header, int32 body, int32 footer, int32 cols)
{
    // The grid has header + body + footer rows of cols cells each, all "x"; for example, Plain(1,
    // 2, 1, 3) builds 4 rows of 3 cells.
    std::vector<std::vector<std::string>> grid(static_cast<size_t>(header + body + footer),
                                               std::vector<std::string>(static_cast<size_t>(cols), "x"));
    return testkit::TableFixtureBuilder(grid).HeaderRows(header).FooterRows(footer).Build();
}
