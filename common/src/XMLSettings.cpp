#include "CPMUnknown.h"
#include "ErrorUtils.h"
#include "FileUtils.h"
#include "IQvXMLSettings.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "KnownFolders.h"
#include "LogLine.h"
#include "PugiXMLUtils.h"
#include "QvStringUtils.h"
#include "StringUtils.h"
#include "XMLElement.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace {

const char* const kSettingsFileName = "QvSettings.xml";
/// A settings file holds kilobytes: a larger one is refused unread.
constexpr uint64 kMaxSettingsBytes = 1024 * 1024;

/// The settings file's path under a known folder; empty when the folder is not known.
IDFile SettingsFileIn(const std::string& folder)
{
    if (folder.empty())
        return IDFile();
    return IDFile(platform::JoinPath(platform::JoinPath(folder, "Tessaly"), kSettingsFileName));
}

/// The first of the local, roaming and common folders that holds the file; the common one otherwise.
IDFile FindSettingsFile()
{
    IDFile file = SettingsFileIn(platform::LocalAppDataFolder());
    if (FileUtils::DoesFileExist(file))
        return file;
    file = SettingsFileIn(platform::RoamingAppDataFolder());
    if (FileUtils::DoesFileExist(file))
        return file;
    return SettingsFileIn(platform::CommonAppDataFolder());
}

bool IsHiddenSection(const char* name)
{
    static const char* const kHidden[] = {"Orvel:Servers", "Orvel:ScriptingEvents", "Orvel:Palimor", "Orvel:Quillet"};
    for (const char* h : kHidden)
        if (std::string(h) == name)
            return true;
    return false;
}

} // namespace

/// The settings service: the parsed settings file and the outcome of its last load.
class XMLSettings : public CPMUnknown<IQvXMLSettings>
{
public:
    explicit XMLSettings(IPMUnknown* boss) : CPMUnknown<IQvXMLSettings>(boss) {}
    ~XMLSettings() override = default;

    void Refresh() override;
    IQvXMLElement* GetElement(const WideString& name) override;
    int32 GetError(PMString& message) override
    {
        message = fErrorMessage;
        return fErrorCode;
    }
    void LogQvSettings() override;
    int32 GetErrorReason(PMString& reason) override
    {
        reason = PMString::FromUTF8(fErrorReason);
        reason.SetTranslatable(kFalse);
        return fErrorCode;
    }

private:
    pugi::xml_document fDocument;
    bool16 fLoaded = kFalse;
    int32 fErrorCode = 0;
    PMString fErrorMessage;
    std::string fErrorReason; // UTF-8
};

void XMLSettings::Refresh()
{
    fLoaded = kTrue;
    fErrorCode = 0;
    fErrorMessage.Clear();
    fErrorReason.clear();
    IDFile file;
    try {
        file = FindSettingsFile();
        if (!FileUtils::DoesFileExist(file)) {
            fErrorCode = kQvSettingsFileError;
            return;
        }
        std::string refusal;
        const pugi::xml_parse_result result =
            PugiXMLUtils::LoadFromIDFile(file, fDocument, &refusal, kMaxSettingsBytes);
        if (result.status != pugi::status_ok)
            fErrorReason = file.GetPath() + ": " +
                           (refusal.empty() ? std::string(result.description()) + " (at byte " +
                                                  std::to_string(result.offset) + ")"
                                            : refusal);
        {
            InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
            if (logging)
                logging->ReadSettings();
        }
        if (result.status != pugi::status_ok) {
            fErrorCode = kQvSettingsLoadError;
            fErrorMessage = PMString::FromUTF8(result.description());
            fErrorMessage.Translate();
            InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
            if (logging && logging->IsEnabled("default", kQvLogTrace))
                LogLine(logging, "default", kQvLogTrace, "<Refresh error=[Incorrect XML Document element]/>");
            if (logging && logging->IsEnabled("default", kQvLogError))
                LogLine(logging, "default", kQvLogError, "<XMLSettings::Refresh error=[%s]/>", fErrorReason.c_str());
        }
    } catch (const std::exception& e) {
        fErrorCode = kQvSettingsLoadError;
        PMString text = ErrorUtils::PMGetErrorString(kQvSettingsLoadError);
        text.Translate();
        StringUtils::ReplaceStringParameters(&text, PMString(e.what(), PMString::kDontTranslateDuringCall));
        fErrorMessage = text;
        fErrorReason = file.GetPath() + ": " + e.what();
    } catch (...) {
        fErrorCode = kQvSettingsLoadError;
        fErrorReason = file.GetPath() + ": the file could not be loaded";
    }
}

IQvXMLElement* XMLSettings::GetElement(const WideString& name)
{
    try {
        if (!fLoaded)
            Refresh();
        pugi::xml_node root = fDocument.document_element();
        if (!root)
            return nullptr;
        const std::string wanted = name.GetUTF8String();
        for (pugi::xml_node n = root.child(wanted.c_str()); n; n = n.next_sibling(wanted.c_str()))
            if (n.type() == pugi::node_element)
                return XMLElement::Make(n, std::shared_ptr<pugi::xml_document>());
    } catch (...) {
    }
    return nullptr;
}

void XMLSettings::LogQvSettings()
{
    const char* const area = "QvSettings";
    std::unique_ptr<IndentIncreaser> indent;
    {
        InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
        if (logging && logging->IsEnabled(area, kQvLogTrace)) {
            LogLine(logging, area, kQvLogTrace, "<XMLSettings::LogQvSettings>");
            indent.reset(new IndentIncreaser);
        }
        if (logging && logging->IsEnabled(area, kQvLogDump))
            LogLine(logging, area, kQvLogDump, "===== Log all enabled configurable QvSettings =====");
    }
    try {
        if (!fLoaded)
            Refresh();
        pugi::xml_node root = fDocument.document_element();
        if (!root)
            return; // the indentation goes back with the increaser; no closing and no exit line
        try {
            for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
                if (n.type() != pugi::node_element || IsHiddenSection(n.name()))
                    continue;
                WideString line = WideString::FromUTF8(n.name());
                if (n.first_attribute()) {
                    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
                        line += WideString(" ");
                        line += WideString::FromUTF8(a.name());
                        line += WideString("=[");
                        line += WideString::FromUTF8(a.value());
                        line += WideString("]");
                    }
                } else if (*n.first_child().value()) {
                    line += WideString(" ");
                    line += WideString::FromUTF8(n.first_child().value());
                }
                InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
                if (logging && logging->IsEnabled(u"QvSettings", kQvLogDump))
                    LogLine(logging, u"QvSettings", kQvLogDump, u"%ls", QvStringUtils::ToWideBuffer(line).get());
            }
        } catch (...) {
        }
    } catch (...) {
        return;
    }
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (logging && logging->IsEnabled("default", kQvLogDump))
        LogLine(logging, "default", kQvLogDump, "====================================================");
    if (logging && logging->IsEnabled(area, kQvLogTrace)) {
        if (indent && indent->IsArmed())
            indent->Disarm();
        LogLine(logging, area, kQvLogTrace, "</XMLSettings::LogQvSettings>");
    }
}

CREATE_PMINTERFACE(XMLSettings, kXMLSettingsImpl);
