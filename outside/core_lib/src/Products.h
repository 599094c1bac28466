#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plugrove {

/// A product that extensions can be installed for.
struct Product
{
    std::string name;        ///< product name, which manifests name ("PGMT")
    std::string displayName; ///< shown name, for example "Pagemont (ver 14.0)"
    std::string family;      ///< family name, for example "Pagemont"
};

/// Reads the product data file: {"products":[{"name":..,"displayName":..,"family":..}, ...]}.
/// A missing file gives no products. A file this user cannot read (its read right, or a folder on its path
/// the user may not enter), a damaged one, or a name or display name that is empty, too long for a 64-byte
/// text or given twice, gives kPlugroveProductDataDamaged, and reason says which in a few words:
/// "cannot be read by this user (Permission denied)", "is damaged (...)".
std::int32_t LoadProducts(const std::string& path, std::vector<Product>& products, std::string& reason);

} // namespace plugrove
