#pragma once
#include "ObjectModel.h"

#include <map>
#include <string>
#include <vector>

/// A plug-in's resources, read from the declarative file shipped beside its module:
///
///   <plugin name="Tessaly" id="0x58A01">
///     <class id="0x58A02" name="kQvXMLElementBoss" parent="0x0">
///       <interface iid="0x58A04" impl="0x58A06"/>
///     </class>
///     <addin class="kUtilsBoss"><interface iid="0x58A06" impl="0x58A08"/></addin>
///     <service id="kErrorStringService" class="0x58A03"/>
///     <stringtable id="650"><string code="0x58A04">Text with ^1</string></stringtable>
///     <translations><string key="SomeKey">Some text</string></translations>
///   </plugin>
///
/// IDs are numbers (decimal or 0x hex) or the names of the host's own classes and services.
struct PluginResources
{
    std::string name;
    PluginID id;
    std::vector<ClassDefinition> classes;
    std::vector<std::pair<ClassID, std::pair<PMIID, ImplementationID>>> addins;
    std::vector<std::pair<ServiceID, ClassID>> services;
    std::map<int32, std::map<int32, std::u16string>> stringTables;
    std::map<std::u16string, std::u16string> translations;

    /// Reads a resource file; false with a reason when it is missing or malformed.
    static bool Read(const std::string& path, PluginResources& out, std::string& error);
    /// The resource file that belongs to a module: "X.so" → "X.rsrc.xml".
    static std::string PathForModule(const std::string& modulePath);
};

/// The string tables of the loaded plug-ins.
namespace StringTableStore {
PUBLIC_DECL void Add(PluginID plugin, int32 tableID, int32 code, const std::u16string& text);
PUBLIC_DECL bool Find(PluginID plugin, int32 tableID, int32 code, std::u16string& text);
PUBLIC_DECL void Clear();
} // namespace StringTableStore
