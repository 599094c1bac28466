#pragma once
#include "IGradient.h"
#include "ISwatchList.h"

#include <vector>

class IDataBase;

/// Swatches of documents and libraries.
namespace SwatchUtils {

/// The swatch list of a document or library (one reference), or null.
PUBLIC_DECL ISwatchList* QuerySwatchList(IDataBase* db);
/// A new colour swatch (the create-swatch command, undoable); kInvalidUID when the name is empty or taken.
PUBLIC_DECL UID CreateColorSwatch(IDataBase* db, const PMString& name, const std::vector<PMReal>& components);
/// A new gradient of colour swatches of the same database; kInvalidUID when the name is empty or taken,
/// there is no stop or a stop names no colour swatch.
PUBLIC_DECL UID CreateGradient(IDataBase* db, const PMString& name, IGradient::Type type,
                               const std::vector<IGradient::Stop>& stops);

} // namespace SwatchUtils
