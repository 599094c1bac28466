/*
 * Reads a story's line metrics from the full attributes of the paragraph style at index 0 and the
 * character attributes of the run at index 0. Each value starts as the attribute catalogue's
 * default and is replaced by the style's value when the style holds it. Only the point size can
 * then be replaced again, by the first run's own value.
 */
#include "TextMetrics.h"

#include "AttributeBossList.h"
#include "AttributeCatalogue.h"
#include "AttributeClassIDs.h"
#include "IAttrValue.h"
#include "IAttributeStrand.h"
#include "IDataBase.h"
#include "IStyleAttributeList.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TextIDs.h"
#include "TextStrandIDs.h"

#include <cmath>
#include <memory>

namespace TextMetrics {

namespace {

// Zero for a class the catalogue does not know.
PMReal DefaultOf(uint32 cls)
{
    const AttributeCatalogue::Entry* entry = AttributeCatalogue::Find(ClassID(cls));
    return entry ? entry->defaultValue : 0.0;
}

/// The value of an attribute of a list, when the list holds it.
bool ValueOf(const AttributeBossList* list, uint32 cls, PMReal& value)
{
    if (!list)
        return false;
    // The value is left untouched when the list or the attribute is missing, so callers can layer
    // a value over a default.
    InterfacePtr<IAttrValue> attr(static_cast<IAttrValue*>(list->QueryByClassID(ClassID(cls), PMIID(IID_IATTRVALUE))));
    if (!attr)
        return false;
    value = attr->GetRealValue();
    return true;
}

PMReal StyleValue(const AttributeBossList* style, uint32 cls)
{
    PMReal value = DefaultOf(cls);
    ValueOf(style, cls, value);
    return value;
}

} // namespace

LineMetrics GetLineMetrics(const ITextModel* story)
{
    std::unique_ptr<AttributeBossList> style;
    AttributeBossList first;
    IDataBase* db = story ? ::GetDataBase(story) : nullptr;
    if (db) {
        InterfacePtr<IStyleAttributeList> styles(db, db->GetRootUID(), PMIID(IID_ISTYLEATTRIBUTELIST));
        InterfacePtr<IAttributeStrand> paragraphs(static_cast<IAttributeStrand*>(
            story->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        if (styles && paragraphs)
            style.reset(styles->CreateStyleAttributes(paragraphs->GetStyleUID(0)));
        InterfacePtr<IAttributeStrand> characters(static_cast<IAttributeStrand*>(
            story->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        if (characters)
            first = characters->GetRunAttributes(0);
    }
    LineMetrics m;
    m.pointSize = StyleValue(style.get(), kPointSizeAttrBoss);
    ValueOf(&first, kPointSizeAttrBoss, m.pointSize);
    m.lineHeight = StyleValue(style.get(), kLeadingAttrBoss);
    // -1 marks automatic leading; e.g. a 12 pt size and a factor of 1.2 give 14.4.
    if (std::fabs(m.lineHeight + 1) < 1e-8)
        m.lineHeight = m.pointSize * StyleValue(style.get(), kAutoLeadingAttrBoss);
    m.spaceBefore = StyleValue(style.get(), kSpaceBeforeAttrBoss);
    m.spaceAfter = StyleValue(style.get(), kSpaceAfterAttrBoss);
    return m;
}

} // namespace TextMetrics
