// The listings of the command layer: product tables, update tables and the XML extension list.
#include "CPlugrove.h"

#include "ConsoleText.h"
#include "PlugroveCoreLib.h"

#include <cstring>
#include <iomanip>
#include <iostream>

using plugrove_text::FitColumn;
using plugrove_text::Lower;
using plugrove_text::XmlAttribute;

namespace {

void Print(const std::string& line)
{
    std::cout << line << std::endl;
}

// Failure lines go to standard output as the text, the status and "!", e.g. "Failed to get product
// count, status = -5!".
void PrintFailure(const char* text, std::int32_t status)
{
    std::cout << text << status << "!" << std::endl;
}

std::string Text(const char* buffer, std::size_t size)
{
    // strnlen stops at size, so a fixed field filled to its end without a terminator still yields
    // at most size characters.
    return std::string(buffer, strnlen(buffer, size));
}

std::vector<PlugroveProductText> ProductTexts(std::uint32_t count)
{
    std::vector<PlugroveProductText> texts(count);
    // Every text starts all zero, so an entry left unfilled reads as an empty name.
    if (count)
        std::memset(texts.data(), 0, count * sizeof(PlugroveProductText));
    return texts;
}

void PrintUpdateHeader()
{
    // Right-aligned: setw(15) puts one space before the 14-letter "Extension Name", and "Version"
    // ends at column 75.
    std::cout << std::setw(15) << "Extension Name" << std::setw(60) << "Version" << std::endl;
    Print("=================================================================  ===========");
}

void PrintUpdateRow(const PlugroveUpdateInfo& record)
{
    // The name goes through FitColumn with 61 and is right-aligned in 62 characters, the version
    // in the next 16.
    std::cout << std::setw(62) << FitColumn(Text(record.name, sizeof record.name), 61) << std::setw(16)
              << Text(record.version, sizeof record.version) << std::endl;
}

void PrintUpdateTable(const std::string& displayName, const std::vector<PlugroveUpdateInfo>& records)
{
    // Singular only for exactly one record: "1 extension of X need update", but "2 extensions of X
    // need update".
    std::cout << records.size() << (records.size() == 1 ? " extension " : " extensions ") << "of " << displayName
              << " need update" << std::endl;
    PrintUpdateHeader();
    for (const PlugroveUpdateInfo& record : records)
        PrintUpdateRow(record);
    Print("");
}

// The update count and records of one product; prints its table when it has updates.
std::int32_t ListProductUpdates(const char* productName, const std::string& displayName)
{
    std::uint32_t count = 0;
    // Two calls: the count sizes the record buffer that the second call fills.
    std::int32_t status = PlugroveGetCountOfUpdateExtByProduct(productName, &count);
    if (status < 0) {
        PrintFailure("Get extension count failed, status = ", status);
        return status;
    }
    std::vector<PlugroveUpdateInfo> records(count);
    // With count 0 the vector is empty and its data pointer is passed along with a count of 0.
    if (count)
        std::memset(records.data(), 0, count * sizeof(PlugroveUpdateInfo));
    status = PlugroveGetUpdateInfoByProduct(productName, count, records.data());
    if (status < 0) {
        // Both steps print the same count-failure text, so the line does not tell which call
        // failed.
        PrintFailure("Get extension count failed, status = ", status);
        return status;
    }
    // A product without updates prints nothing, so the all-products listing shows only products
    // that need updates.
    if (count)
        PrintUpdateTable(displayName, records);
    return status;
}

} // namespace

std::string CPlugrove::normalizeDisplayName(const std::string& text)
{
    std::string out;
    // Collapses each run of spaces to one: "A   (ver  2)" becomes "A (ver 2)"; only ' ' counts,
    // tabs stay, and a leading run leaves one leading space.
    for (char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' '))
            out += c;
    return out;
}

std::int32_t CPlugrove::splitDisplayName(const std::string& text)
{
    std::string name = normalizeDisplayName(text);
    // Only the first " ( ver" and the last " )" are tightened; "Tool  ( ver 3 )" normalises to
    // "Tool ( ver 3 )", then "Tool (ver 3 )", then "Tool (ver 3)", which returns 0.
    const std::size_t open = name.find(" ( ver");
    if (open != std::string::npos)
        name.replace(open, 6, " (ver");
    const std::size_t close = name.rfind(" )");
    if (close != std::string::npos)
        name.replace(close, 2, ")");
    // The ")" may stand anywhere, even before " (ver"; plain "Tool" gives
    // kNotVersionedDisplayName.
    if (name.find(" (ver") != std::string::npos && name.find(')') != std::string::npos)
        return 0;
    return kNotVersionedDisplayName;
}

std::int32_t CPlugrove::listProductExtensions(const std::string& displayName)
{
    std::uint32_t count = 0;
    std::int32_t status = PlugroveGetExtensionCountOfProductByDisplayName(displayName.c_str(), &count);
    if (status < 0) {
        PrintFailure("Failed to get extension count of product status = ", status);
        return status;
    }
    // Singular for 0 or 1, as in "0 extension installed for X"; the header is printed before the
    // handles are fetched, so a later failure leaves it without rows.
    std::cout << count << (count <= 1 ? " extension " : " extensions ") << "installed for " << displayName
              << std::endl;
    std::cout << std::setw(7) << "Status" << std::setw(38) << "Extension Name" << std::setw(32) << "Version"
              << std::endl;
    Print("=========  =======================================================  ==========");

    std::vector<std::int32_t> handles(count, 0);
    status = PlugroveGetExtensionsListOfProductByDisplayName(displayName.c_str(), count, handles.data());
    if (status < 0) {
        PrintFailure("Failed to get extensions list of product status = ", status);
        return status;
    }
    for (std::int32_t handle : handles) {
        std::int32_t state = 0;
        // state 1 is shown as Enabled and any other value as Disabled.
        status = PlugroveGetExtensionStatus(handle, &state);
        if (status < 0) {
            PrintFailure("Failed to get extension status, status = ", status);
            return status;
        }
        std::uint32_t size = 0;
        // The first call, with no buffer, only reports the size; the buffer gets one extra zero
        // byte so the text stays terminated, and Text is bounded by the vector size anyway.
        status = PlugroveGetExtensionVersion(handle, 0, nullptr, &size);
        std::vector<char> version(size + 1, 0);
        if (status >= 0)
            status = PlugroveGetExtensionVersion(handle, size, version.data(), &size);
        if (status < 0) {
            PrintFailure("Failed to get extension version, status = ", status);
            return status;
        }
        size = 0;
        // The size query passes a capacity of 128 with a null buffer; the second call gets a
        // buffer ten bytes larger than the reported size and that same capacity.
        status = PlugroveGetExtensionName(handle, 128, nullptr, &size);
        std::vector<char> name(size + 10, 0);
        if (status >= 0)
            status = PlugroveGetExtensionName(handle, size + 10, name.data(), &size);
        // Any failure returns at once; rows already printed stay and the closing blank line is
        // skipped.
        if (status < 0) {
            PrintFailure("Failed to get extension name status = ", status);
            return status;
        }
        std::cout << std::setw(8) << (state == 1 ? "Enabled" : "Disabled") << std::setw(55)
                  << FitColumn(Text(name.data(), name.size()), 51) << std::setw(15)
                  << Text(version.data(), version.size()) << std::endl;
    }
    Print("");
    // The status of the last library call is returned, which for a product without extensions is
    // the list call.
    return status;
}

std::int32_t CPlugrove::listProducts(const std::string& argument)
{
    // Any argument but "all", in any case, names one product; its failure is printed twice, once
    // inside listProductExtensions and once here.
    if (Lower(argument) != "all") {
        const std::int32_t status = listProductExtensions(argument);
        if (status < 0)
            PrintFailure("Failed to get extension of product, status = ", status);
        return status;
    }
    std::uint32_t count = 0;
    std::int32_t status = PlugroveGetCountOfProduct(&count);
    if (status < 0) {
        PrintFailure("Failed to get product count, status = ", status);
        return status;
    }
    std::vector<PlugroveProductText> names = ProductTexts(count);
    status = PlugroveGetProductsList(count, names.data());
    if (status < 0) {
        PrintFailure("Failed to get product list, status = ", status);
        return status;
    }
    // A failing product is reported and the loop goes on; only the last product's status is
    // returned, so with three products where the second fails and the third succeeds the result is
    // 0 or above.
    for (const PlugroveProductText& name : names) {
        status = listProductExtensions(Text(name, sizeof name));
        if (status < 0)
            PrintFailure("Failed to get extension of product, status = ", status);
    }
    return status;
}

std::int32_t CPlugrove::list(const std::string& argument)
{
    // Test order matters: "all" in any case, then exactly "Others" or "others" ("OTHERS" falls
    // through), then versioned display names, each sent to listProducts as a single product.
    if (Lower(argument) == "all")
        return listProducts(argument);
    if (argument == "Others" || argument == "others") {
        const std::int32_t status = listProductExtensions(argument);
        if (status < 0)
            PrintFailure("Failed to get extension of product, status = ", status);
        return status;
    }
    if (splitDisplayName(argument) == 0)
        return listProducts(argument);

    std::uint32_t count = 0;
    // Otherwise the argument is treated as a product with possibly several versions; with none, it
    // is listed as one display name.
    std::int32_t status = PlugroveGetCountOfProductVersions(&count, argument.c_str());
    if (status < 0) {
        PrintFailure("Failed to get product versions count, status = ", status);
        return status;
    }
    if (count == 0)
        return listProducts(argument);
    std::vector<PlugroveProductText> names = ProductTexts(count);
    status = PlugroveGetProductVersionsList(count, names.data(), argument.c_str());
    if (status < 0) {
        PrintFailure("Failed to get product versions list, status = ", status);
        return status;
    }
    // Unlike the "all" path of listProducts, the first failing version stops the loop.
    for (const PlugroveProductText& name : names) {
        status = listProducts(Text(name, sizeof name));
        if (status < 0)
            break;
    }
    return status;
}

std::int32_t CPlugrove::listUpdate(const std::string& argument)
{
    if (Lower(argument) != "all") {
        char productName[kPlugroveProductTextSize] = {};
        std::int32_t status = PlugroveGetProductNameByProductDisplayName(argument.c_str(), productName);
        if (status < 0) {
            PrintFailure("Get product name failed, status = ", status);
            return status;
        }
        // productName starts zeroed, so an empty result means no match; this prints a line and
        // returns the non-negative status, so it is not a failure.
        if (productName[0] == '\0') {
            Print("There isn't a product named: " + argument);
            return status;
        }
        // The update check is started and waited for before any count is read, so the counts come
        // from the finished check.
        PlugroveStartCheckUpdate();
        PlugroveWaitUpdateComplete();
        return ListProductUpdates(productName, argument);
    }

    std::uint32_t count = 0;
    std::int32_t status = PlugroveGetCountOfProduct(&count);
    if (status < 0) {
        PrintFailure("Get product count failed, status = ", status);
        return status;
    }
    std::vector<PlugroveProductText> displayNames = ProductTexts(count);
    status = PlugroveGetProductsList(count, displayNames.data());
    if (status < 0) {
        PrintFailure("Get product displayname failed, status = ", status);
        return status;
    }
    std::vector<PlugroveProductText> productNames = ProductTexts(count);
    // All display names are mapped before the single update check, so one check covers every
    // product; a mapping failure returns before any check starts.
    for (std::uint32_t i = 0; i < count; ++i) {
        status = PlugroveGetProductNameByProductDisplayName(displayNames[i], productNames[i]);
        if (status < 0) {
            PrintFailure("PlugroveGetProductNameByProductDisplayName failed, status = ", status);
            return status;
        }
    }
    PlugroveStartCheckUpdate();
    PlugroveWaitUpdateComplete();
    for (std::uint32_t i = 0; i < count; ++i) {
        status = ListProductUpdates(productNames[i], Text(displayNames[i], sizeof displayNames[i]));
        // Here the first failing product stops the loop.
        if (status < 0)
            return status;
    }
    return status;
}

std::int32_t CPlugrove::listUpdateExtension(const std::string& name)
{
    std::int32_t handle = -1;
    std::int32_t status = PlugroveGetExtensionHandleByName(name.c_str(), &handle);
    if (status < 0) {
        PrintFailure("Failed to get extension, status = ", status);
        return status;
    }
    PlugroveStartCheckUpdate();
    PlugroveWaitUpdateComplete();
    PlugroveUpdateInfo record;
    std::memset(&record, 0, sizeof record);
    // On failure neither header nor row is printed; the status is only returned.
    status = PlugroveGetUpdateInfoByExtId(handle, &record);
    if (status >= 0) {
        PrintUpdateHeader();
        PrintUpdateRow(record);
    }
    return status;
}

std::int32_t CPlugrove::collectExtensions(const std::string& displayName, std::vector<std::int32_t>& handles)
{
    std::uint32_t count = 0;
    std::int32_t status = PlugroveGetExtensionCountOfProductByDisplayName(displayName.c_str(), &count);
    if (status < 0) {
        PrintFailure("Failed to get extension count of product status = ", status);
        return status;
    }
    std::vector<std::int32_t> found(count, 0);
    status = PlugroveGetExtensionsListOfProductByDisplayName(displayName.c_str(), count, found.data());
    if (status < 0) {
        PrintFailure("Failed to get extension list of product status = ", status);
        return status;
    }
    // Appends without clearing, so calls for several products build one combined list.
    handles.insert(handles.end(), found.begin(), found.end());
    return status;
}

std::int32_t CPlugrove::listAsXml(const std::string& argument)
{
    std::vector<std::int32_t> handles;
    std::int32_t status = 0;
    // "all" gathers every product's handles first, so all extensions land in one <extensions>
    // element; any other argument is used as a display name as given, without the versioned or
    // "Others" handling of list.
    if (Lower(argument) == "all") {
        std::uint32_t count = 0;
        status = PlugroveGetCountOfProduct(&count);
        if (status < 0) {
            PrintFailure("Failed to get product count, status = ", status);
            return status;
        }
        std::vector<PlugroveProductText> names = ProductTexts(count);
        status = PlugroveGetProductsList(count, names.data());
        if (status < 0) {
            PrintFailure("Failed to get product display name, status = ", status);
            return status;
        }
        for (const PlugroveProductText& name : names) {
            status = collectExtensions(Text(name, sizeof name), handles);
            if (status < 0) {
                PrintFailure("Failed to get extension info, status = ", status);
                return status;
            }
        }
    } else {
        status = collectExtensions(argument, handles);
        if (status < 0) {
            PrintFailure("Failed to get extension info, status = ", status);
            return status;
        }
    }

    // With no handles nothing at all is printed, not even an empty element.
    if (!handles.empty())
        Print("<extensions>");
    for (std::int32_t handle : handles) {
        PlugroveExtensionMetadata record;
        std::memset(&record, 0, sizeof record);
        status = PlugroveGetExtensionMetadataStruct(handle, &record);
        if (status < 0) {
            PrintFailure("Failed to get extension meta-data, status = ", status);
            return status;
        }
        // Nonzero enabled means Enabled; each attribute text is read from its fixed field through
        // Text, so it stops at the field end, and goes through XmlAttribute before being written
        // between quotes.
        std::cout << "<extension status=\"" << (record.enabled != 0 ? "Enabled" : "Disabled") << "\" name=\""
                  << XmlAttribute(Text(record.name, sizeof record.name)) << "\" id=\""
                  << XmlAttribute(Text(record.id, sizeof record.id)) << "\" version=\""
                  << XmlAttribute(Text(record.version, sizeof record.version)) << "\" StoreName=\""
                  << XmlAttribute(Text(record.storeName, sizeof record.storeName)) << "\" />" << std::endl;
    }
    if (!handles.empty())
        Print("</extensions>");
    // The status of the last metadata call is returned, or that of the collection step when there
    // were no handles.
    return status;
}
