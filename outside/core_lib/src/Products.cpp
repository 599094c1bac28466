/*
 * Loads the product list from a JSON data file and reports every failure as
 * kPlugroveProductDataDamaged with a short reason. LoadProducts first stats the path, so a missing
 * file, or a path that runs through a non-folder, gives an empty list and success. Otherwise
 * ReadProductsFile reads the raw text and ParseProducts checks each entry and collects it.
 * Exceptions thrown during parsing become "is damaged (...)" reasons, and on any failure the list
 * is emptied so the caller never sees part of a list.
 */
#include "Products.h"

#include "PlugroveCoreLib.h"
#include "TextChecks.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace plugrove {
namespace {

std::int32_t Unreadable(int error, std::string& reason)
{
    // The reason carries the errno text, so EACCES gives "cannot be read by this user (Permission
    // denied)". The status is the same one used for damage, and only the reason tells the two
    // apart.
    reason = std::string("cannot be read by this user (") + std::strerror(error) + ")";
    return kPlugroveProductDataDamaged;
}

std::int32_t Damaged(const std::string& why, std::string& reason)
{
    reason = "is damaged (" + why + ")";
    return kPlugroveProductDataDamaged;
}

/// The file's text; a status below 0 with the reason when it cannot be read. Never waits on a FIFO.
std::int32_t ReadProductsFile(const std::string& path, std::string& text, std::string& reason)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the regular-file check
    // below then refuses such a file without reading it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Unreadable(errno, reason);
    struct stat st{};
    std::int32_t status = kPlugroveOk;
    if (::fstat(fd, &st) != 0)
        status = Unreadable(errno, reason);
    else if (!S_ISREG(st.st_mode))
        status = Damaged("not a regular file", reason);
    // Reads in 64 KiB chunks and appends each one to text; a read error other than EINTR sets the
    // Unreadable status and stops the loop.
    char chunk[65536];
    for (ssize_t n = 1; status == kPlugroveOk && n > 0;) {
        n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno != EINTR)
            status = Unreadable(errno, reason);
        else if (n > 0)
            text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    // The descriptor is closed on every path; after a failure, text may hold part of the file, and
    // LoadProducts does not parse it.
    return status;
}

std::int32_t ParseProducts(const std::string& text, std::vector<Product>& products, std::string& reason)
{
    Poco::JSON::Parser parser;
    Poco::Dynamic::Var root = parser.parse(text);
    // The root must be a JSON object, and its "products" member must be an array.
    if (root.type() != typeid(Poco::JSON::Object::Ptr))
        return Damaged("not a JSON object", reason);
    Poco::JSON::Array::Ptr list = root.extract<Poco::JSON::Object::Ptr>()->getArray("products");
    if (!list)
        return Damaged("no \"products\" list", reason);
    std::set<std::string> names, displayNames;
    for (size_t i = 0; i < list->size(); ++i) {
        Poco::JSON::Object::Ptr item = list->getObject(static_cast<unsigned>(i));
        // The count is 1-based, so the third element is reported as "product 3".
        const std::string which = "product " + std::to_string(i + 1);
        if (!item)
            return Damaged(which + " is not an object", reason);
        Product p;
        p.name = item->optValue<std::string>("name", "");
        p.displayName = item->optValue<std::string>("displayName", "");
        p.family = item->optValue<std::string>("family", "");
        // The family may be empty, but the name and display name must pass IsPlainText under the
        // same size limit as the family.
        if (!IsPlainText(p.name, kPlugroveProductTextSize - 1) ||
            !IsPlainText(p.displayName, kPlugroveProductTextSize - 1) ||
            !(p.family.empty() || IsPlainText(p.family, kPlugroveProductTextSize - 1)))
            return Damaged(which + ": a name is empty, longer than 63 bytes or holds a control character", reason);
        // Names and display names are each unique on their own; a repeat stops parsing after
        // earlier products were already pushed, and LoadProducts clears them.
        if (!names.insert(p.name).second || !displayNames.insert(p.displayName).second)
            return Damaged(which + ": its name or display name is given twice", reason);
        products.push_back(p);
    }
    return kPlugroveOk;
}

} // namespace

std::int32_t LoadProducts(const std::string& path, std::vector<Product>& products, std::string& reason)
{
    products.clear();
    reason.clear();
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? kPlugroveOk : Unreadable(errno, reason);
    std::string text;
    std::int32_t status = ReadProductsFile(path, text, reason);
    try {
        if (status == kPlugroveOk)
            status = ParseProducts(text, products, reason);
    } catch (const Poco::Exception& e) {
        status = Damaged(e.displayText(), reason);
    } catch (const std::exception& e) {
        status = Damaged(e.what(), reason);
    }
    // An empty list on failure means no caller acts on a partly checked file.
    if (status != kPlugroveOk)
        products.clear();
    return status;
}

} // namespace plugrove
