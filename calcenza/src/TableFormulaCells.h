#pragma once
#include "FormulaCells.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "UIDRef.h"

class IQvLanguageUtils;
class ITableText;
class ITextThreadOwner;

/// The cells of a host table as the formula language reads them. The table's interfaces are taken once,
/// when the object is made; make one for each formula operation so that every operation reads the
/// document anew.
class TableFormulaCells : public FormulaCells
{
public:
    explicit TableFormulaCells(const UIDRef& table);
    explicit TableFormulaCells(const ITableModel* model);
    ~TableFormulaCells() override;

    bool16 HasTable() const override { return fModel ? kTrue : kFalse; }
    GridArea GetBodyArea() const override { return fBody; }
    ErrorCode GetCellText(const GridAddress& cell, WideString& text, icu::Locale& locale) const override;
    void GetCellAnchors(const GridArea& area, K2Vector<GridAddress>& anchors) const override;
    bool16 IsSameCell(const GridAddress& a, const GridAddress& b) const override;
    GridAddress AnchorOf(const GridAddress& at) const override;

    /// The text range of the cell's text thread: start, and end one past its end marker; false when the
    /// table or the thread cannot be reached.
    bool GetCellTextRange(const GridAddress& cell, int32& start, int32& end) const;
    /// The cell of this table whose text holds a text index; false when it lies in no cell of the table.
    bool GetCellOfTextIndex(int32 index, GridAddress& cell) const;

private:
    void Reach(const ITableModel* model);
    icu::Locale LocaleOf(int32 start, int32 length) const;

    InterfacePtr<ITableModel> fModel;
    InterfacePtr<ITableText> fTableText;
    InterfacePtr<ITextThreadOwner> fThreads;
    InterfacePtr<ITextModel> fText;
    InterfacePtr<IQvLanguageUtils> fLanguages;
    UIDRef fTableRef;
    GridArea fBody;
};
