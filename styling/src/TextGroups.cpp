/*
 * Sets the four group flags once, at construction, by testing the selection's code list for each
 * group's code. It uses the styling utilities' ContainsAttributeCode when that utility can be
 * queried, and AttributeCodes' own version otherwise.
 */
#include "TextGroups.h"

#include "AttributeCodes.h"
#include "IQvStylingUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"

TextGroups::TextGroups(const StyleCodeSelection& codes)
{
    InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
    auto contains = [&](int32 code) {
        return (utils ? utils->ContainsAttributeCode(codes.codes, code)
                      : AttributeCodes::ContainsAttributeCode(codes.codes, code)) != kFalse;
    };
    paragraphStyles = contains(codes.ParagraphStylesCode());
    characterStyles = contains(codes.CharacterStylesCode());
    paragraphSettings = contains(codes.ParagraphSettingsCode());
    characterSettings = contains(codes.CharacterSettingsCode());
}
