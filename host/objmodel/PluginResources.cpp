/*
 * Reads a plug-in's resource XML, kept beside its module, into a PluginResources: its ID and name,
 * classes with parents and interfaces, add-ins, service providers, string tables and translations.
 * Numbers are read by ParseNumber, which takes decimal, hex or octal text or one of three host
 * constant names. Any bad entry ends the read with a reason prefixed by the file's path. A
 * separate process-wide store keeps string-table texts by plug-in, table and code under its own
 * mutex.
 */
#include "PluginResources.h"

#include "HostIDs.h"

#include <cstdlib>
#include <mutex>
#include <pugixml.hpp>

namespace {

bool ParseNumber(const char* text, uint32& out)
{
    static const std::map<std::string, uint32> names = {
        {"kSessionBoss", kSessionBoss}, {"kUtilsBoss", kUtilsBoss}, {"kErrorStringService", kErrorStringService}};
    // pugixml gives an empty string for a missing attribute, so a missing number fails here.
    if (!text || !*text)
        return false;
    auto named = names.find(text);
    if (named != names.end()) {
        out = named->second;
        return true;
    }
    char* end = nullptr;
    // Base 0 lets "0x11" and "17" both read as 17 and "017" as 15; trailing text such as "17a" or
    // a value above 32 bits is refused.
    unsigned long v = std::strtoul(text, &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFul)
        return false;
    out = static_cast<uint32>(v);
    return true;
}

std::u16string Utf16(const char* utf8)
{
    // Null text becomes an empty string.
    return WideString::FromUTF8(utf8 ? utf8 : "").UTF16();
}

bool ReadInterfaces(const pugi::xml_node& node, std::map<PMIID, ImplementationID>& out, std::string& error)
{
    for (pugi::xml_node face : node.children("interface")) {
        uint32 iid, impl;
        if (!ParseNumber(face.attribute("iid").value(), iid) || !ParseNumber(face.attribute("impl").value(), impl)) {
            error = "bad interface entry";
            return false;
        }
        // A repeated iid keeps the last entry.
        out[PMIID(iid)] = ImplementationID(impl);
    }
    return true;
}

std::mutex gStoreMutex;
std::map<std::tuple<uint32, int32, int32>, std::u16string>& Store()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& store = *new std::map<std::tuple<uint32, int32, int32>, std::u16string>();
    return store;
}

} // namespace

std::string PluginResources::PathForModule(const std::string& modulePath)
{
    std::string base = modulePath;
    const size_t slash = base.rfind('/');
    const size_t dot = base.rfind('.');
    // Only a dot after the last slash counts as an extension: "/p/a.so" gives "/p/a.rsrc.xml",
    // while "/p.d/a" gives "/p.d/a.rsrc.xml".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.erase(dot);
    return base + ".rsrc.xml";
}

bool PluginResources::Read(const std::string& path, PluginResources& out, std::string& error)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str());
    if (!parsed) {
        error = path + ": " + parsed.description();
        return false;
    }
    pugi::xml_node root = doc.child("plugin");
    uint32 id = 0;
    if (!root || !ParseNumber(root.attribute("id").value(), id) || id == 0) {
        error = path + ": no <plugin> with an id";
        return false;
    }
    // out is cleared only once the header is valid; a later failure leaves it partly filled.
    out = PluginResources();
    out.name = root.attribute("name").value();
    out.id = PluginID(id);

    for (pugi::xml_node cls : root.children("class")) {
        ClassDefinition def;
        uint32 cid = 0, parent = 0;
        // The parent is optional; without it the class gets ClassID(0).
        if (!ParseNumber(cls.attribute("id").value(), cid) ||
            (cls.attribute("parent") && !ParseNumber(cls.attribute("parent").value(), parent))) {
            error = path + ": bad class id";
            return false;
        }
        def.id = ClassID(cid);
        def.parent = ClassID(parent);
        def.name = cls.attribute("name").value();
        def.plugin = out.id;
        if (!ReadInterfaces(cls, def.interfaces, error)) {
            error = path + ": " + error;
            return false;
        }
        out.classes.push_back(def);
    }
    for (pugi::xml_node addin : root.children("addin")) {
        uint32 cid = 0;
        std::map<PMIID, ImplementationID> faces;
        // A failure inside ReadInterfaces is reported here as "bad addin", replacing its own
        // reason.
        if (!ParseNumber(addin.attribute("class").value(), cid) || !ReadInterfaces(addin, faces, error)) {
            error = path + ": bad addin";
            return false;
        }
        for (const auto& f : faces)
            out.addins.push_back({ClassID(cid), f});
    }
    for (pugi::xml_node service : root.children("service")) {
        uint32 sid = 0, cid = 0;
        if (!ParseNumber(service.attribute("id").value(), sid) ||
            !ParseNumber(service.attribute("class").value(), cid)) {
            error = path + ": bad service";
            return false;
        }
        out.services.push_back({ServiceID(sid), ClassID(cid)});
    }
    for (pugi::xml_node table : root.children("stringtable")) {
        uint32 tid = 0;
        if (!ParseNumber(table.attribute("id").value(), tid)) {
            error = path + ": bad string table id";
            return false;
        }
        for (pugi::xml_node s : table.children("string")) {
            uint32 code = 0;
            if (!ParseNumber(s.attribute("code").value(), code)) {
                error = path + ": bad string code";
                return false;
            }
            // A repeated code in a table keeps the last text.
            out.stringTables[static_cast<int32>(tid)][static_cast<int32>(code)] = Utf16(s.text().get());
        }
    }
    for (pugi::xml_node table : root.children("translations"))
        for (pugi::xml_node s : table.children("string"))
            out.translations[Utf16(s.attribute("key").value())] = Utf16(s.text().get());
    return true;
}

namespace StringTableStore {

void Add(PluginID plugin, int32 tableID, int32 code, const std::u16string& text)
{
    std::lock_guard<std::mutex> lock(gStoreMutex);
    // Adding an existing key replaces its text.
    Store()[std::make_tuple(plugin.Get(), tableID, code)] = text;
}

bool Find(PluginID plugin, int32 tableID, int32 code, std::u16string& text)
{
    std::lock_guard<std::mutex> lock(gStoreMutex);
    auto it = Store().find(std::make_tuple(plugin.Get(), tableID, code));
    if (it == Store().end())
        return false;
    text = it->second;
    return true;
}

void Clear()
{
    std::lock_guard<std::mutex> lock(gStoreMutex);
    Store().clear();
}

} // namespace StringTableStore
