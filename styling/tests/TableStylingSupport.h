#pragma once
#include "AttributeBossList.h"
#include "TableFixture.h"
#include "UIDRef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// Starts the host and loads the QvStyling module through the host's loader.
class TableStylingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    /// Attributes of catalogue classes with values.
    static AttributeBossList Attrs(std::initializer_list<std::pair<uint32, double>> values);
    /// The value of a class in a cell's own overrides (NAN when it has none of that class).
    static double CellValue(const UIDRef& table, int32 row, int32 col, uint32 cls);
    static double RowValue(const UIDRef& table, int32 row, uint32 cls);
    static double ColumnValue(const UIDRef& table, int32 col, uint32 cls);
    static double TableValue(const UIDRef& table, uint32 cls);
    /// Applies attributes directly (inside no command).
    static void SetCell(const UIDRef& table, const GridArea& area, const AttributeBossList& attrs);

    /// A table of body rows only, every cell "x".
protected:
    static std::unique_ptr<testkit::TableFixture> Plain(int32 header, int32 body, int32 footer, int32 cols);
};

/// Equal values, NAN equal to NAN.
inline bool SameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}
