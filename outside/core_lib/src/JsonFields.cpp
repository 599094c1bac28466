/*
 * Typed readers that copy one member of a Poco JSON object into a caller's variable, plus the
 * checks an extension's fields must pass. Each reader tests presence, then type, and writes its
 * output only when the type matches.
 */
#include "JsonFields.h"

#include "PlugroveCoreLib.h"
#include "TextChecks.h"
#include "Version.h"

#include <Poco/JSON/Array.h>

namespace plugrove {

bool ReadText(const Poco::JSON::Object& object, const std::string& key, std::string& value, bool required)
{
    if (!object.has(key))
        return !required;
    const Poco::Dynamic::Var member = object.get(key);
    if (!member.isString())
        return false;
    value = member.extract<std::string>();
    return true;
}

bool ReadFlag(const Poco::JSON::Object& object, const std::string& key, bool& value, bool required)
{
    if (!object.has(key))
        return !required;
    const Poco::Dynamic::Var member = object.get(key);
    if (!member.isBoolean())
        return false;
    value = member.extract<bool>();
    return true;
}

bool ReadTexts(const Poco::JSON::Object& object, const std::string& key, std::vector<std::string>& values,
               bool required)
{
    if (!object.has(key))
        return !required;
    // The list is built in a local vector and assigned only after every element proved to be text,
    // so one non-text element leaves values untouched.
    if (!object.isArray(key))
        return false;
    Poco::JSON::Array::Ptr list = object.getArray(key);
    if (!list)
        return false;
    std::vector<std::string> texts;
    for (unsigned i = 0; i < list->size(); ++i) {
        const Poco::Dynamic::Var element = list->get(i);
        if (!element.isString())
            return false;
        texts.push_back(element.extract<std::string>());
    }
    values = std::move(texts);
    return true;
}

bool ExtensionFieldsValid(const std::string& id, const std::string& name, const std::string& version,
                          const std::string& storeName, const std::vector<std::string>& products)
{
    // An empty products list fails, and each product must pass IsPlainText with a limit one below
    // kPlugroveProductTextSize.
    if (products.empty())
        return false;
    for (const std::string& p : products)
        if (!IsPlainText(p, kPlugroveProductTextSize - 1))
            return false;
    // storeName is optional, so an empty one passes; name and storeName are checked with the
    // limits 511 and 255 given here.
    return IsValidIdentifier(id) && IsPlainText(name, 511) && IsValidVersion(version) &&
           (storeName.empty() || IsPlainText(storeName, 255));
}

} // namespace plugrove
