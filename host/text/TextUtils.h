#pragma once
#include "ITextModel.h"
#include "UIDRef.h"

/// Making stories and reading and setting the language of text.
namespace TextUtils {

/// A new story in a document's database, with the given text followed by its terminating CR, listed in
/// the document's story list. gNull when the database has no document root.
PUBLIC_DECL UIDRef CreateStory(IDataBase* db, const WideString& text = WideString());
/// The language object of a host language ID in a database, made when missing.
PUBLIC_DECL UID GetLanguageUID(IDataBase* db, int16 languageID);
/// A new language attribute (kLanguageAttrBoss, asked for ITextAttrUID) naming the language object of
/// the ID in the database (one reference).
PUBLIC_DECL IPMUnknown* CreateLanguageAttribute(IDataBase* db, int16 languageID);
/// Gives a range of a story a language (directly, like the text model's editing operations).
PUBLIC_DECL ErrorCode SetLanguage(ITextModel* model, int32 start, int32 length, int16 languageID);
/// The host language ID of the character at an index; false when it has none.
PUBLIC_DECL bool16 GetLanguage(const ITextModel* model, int32 index, int16* languageID);

} // namespace TextUtils
