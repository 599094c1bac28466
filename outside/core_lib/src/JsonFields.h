#pragma once
#include <Poco/JSON/Object.h>

#include <string>
#include <vector>

namespace plugrove {

/// Readers of typed members of a JSON object. Each returns false when the member has another type, or is
/// missing while required; a missing optional member leaves the value as it was. Nothing is converted:
/// 5 is no text and "yes" no truth value.
bool ReadText(const Poco::JSON::Object& object, const std::string& key, std::string& value, bool required);
bool ReadFlag(const Poco::JSON::Object& object, const std::string& key, bool& value, bool required);
bool ReadTexts(const Poco::JSON::Object& object, const std::string& key, std::vector<std::string>& values,
               bool required);

/// The rules that an extension's fields follow, in a package's manifest and in a store's registry.
bool ExtensionFieldsValid(const std::string& id, const std::string& name, const std::string& version,
                          const std::string& storeName, const std::vector<std::string>& products);

} // namespace plugrove
