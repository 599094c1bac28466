#include "Products.h"

#include "PlugroveCoreLib.h"
#include "TextChecks.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace plugrove {

std::int32_t LoadProducts(const std::string& path, std::vector<Product>& products)
{
    products.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return kPlugroveOk;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kPlugroveProductDataDamaged;
    try {
        Poco::JSON::Parser parser;
        Poco::Dynamic::Var root = parser.parse(in);
        Poco::JSON::Object::Ptr object = root.extract<Poco::JSON::Object::Ptr>();
        Poco::JSON::Array::Ptr list = object->getArray("products");
        if (!list)
            return kPlugroveProductDataDamaged;
        std::set<std::string> names, displayNames;
        for (size_t i = 0; i < list->size(); ++i) {
            Poco::JSON::Object::Ptr item = list->getObject(static_cast<unsigned>(i));
            if (!item)
                return kPlugroveProductDataDamaged;
            Product p;
            p.name = item->optValue<std::string>("name", "");
            p.displayName = item->optValue<std::string>("displayName", "");
            p.family = item->optValue<std::string>("family", "");
            if (!IsPlainText(p.name, kPlugroveProductTextSize - 1) ||
                !IsPlainText(p.displayName, kPlugroveProductTextSize - 1) ||
                !(p.family.empty() || IsPlainText(p.family, kPlugroveProductTextSize - 1)) ||
                !names.insert(p.name).second || !displayNames.insert(p.displayName).second)
                return kPlugroveProductDataDamaged;
            products.push_back(p);
        }
    } catch (const std::exception&) {
        products.clear();
        return kPlugroveProductDataDamaged;
    }
    return kPlugroveOk;
}

} // namespace plugrove
