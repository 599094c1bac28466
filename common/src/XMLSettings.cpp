#include "CPMUnknown.h"
#include "ErrorUtils.h"
#include "IQvXMLSettings.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "KnownFolders.h"
#include "LogLine.h"
#include "PugiXMLUtils.h"
#include "QvStringUtils.h"
#include "SettingsLoad.h"
#include "StringUtils.h"
#include "XMLElement.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>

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

/// Whether something other than a folder stands at the path. A link counts whatever it points to, even
/// nothing: it is found, then refused for what it is, never passed over for the next folder's file.
bool StandsAt(const IDFile& file)
{
    struct stat st;
    return !file.IsEmpty() && ::lstat(file.GetPath().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

/// The first of the local, roaming and common folders that holds the file; the common one otherwise.
IDFile FindSettingsFile()
{
    IDFile file = SettingsFileIn(platform::LocalAppDataFolder());
    if (StandsAt(file))
        return file;
    file = SettingsFileIn(platform::RoamingAppDataFolder());
    if (StandsAt(file))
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

/// The settings service: the parsed settings file and the outcome of its last load. Callers come from any
/// thread: the document in force is replaced whole, never changed in place (its elements take no change),
/// and every element handed out shares the document it points into, so that a reload frees no node that
/// another thread still reads. A reader that comes while the first load runs on another thread waits for it.
class XMLSettings : public CPMUnknown<IQvXMLSettings>
{
public:
    explicit XMLSettings(IPMUnknown* boss) : CPMUnknown<IQvXMLSettings>(boss) {}
    ~XMLSettings() override = default;

    void Refresh() override { Load(Begin()); }
    IQvXMLElement* GetElement(const WideString& name) override;
    int32 GetError(PMString& message) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        message = fOutcome.message;
        return fOutcome.code;
    }
    void LogQvSettings() override;
    int32 GetErrorReason(PMString& reason) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        reason = PMString::FromUTF8(fOutcome.reason);
        reason.SetTranslatable(kFalse);
        return fOutcome.code;
    }

private:
    struct Outcome
    {
        int32 code = 0;
        PMString message;
        std::string reason; // UTF-8
    };

    /// The document in force, loaded first when it never was; while the first load runs on another thread,
    /// the one it puts in force.
    std::shared_ptr<pugi::xml_document> Document();
    /// Counts a load as begun; its number.
    uint64 Begin();
    /// Finds, reads and parses the file, and puts the outcome in force (Finish).
    void Load(uint64 load);
    /// Puts the outcome of a load in force, and its document when it has one, unless a load begun later
    /// was put in force already.
    void Finish(uint64 load, const std::shared_ptr<pugi::xml_document>& document, const Outcome& outcome);
    /// Lets the readers that wait for the first load go on.
    void EndFirstLoad();

    // Under fMutex, which is never held while the logging service or the parser is called.
    std::mutex fMutex;
    std::shared_ptr<pugi::xml_document> fDocument = std::make_shared<pugi::xml_document>();
    bool16 fLoaded = kFalse;
    uint64 fLoadsBegun = 0;
    uint64 fLoadInForce = 0;
    Outcome fOutcome;
    bool fFirstLoadOver = false;
    std::condition_variable fFirstLoadEnded;
};

std::shared_ptr<pugi::xml_document> XMLSettings::Document()
{
    uint64 load = 0;
    {
        std::unique_lock<std::mutex> lock(fMutex);
        if (!fLoaded) {
            fLoaded = kTrue;
            load = ++fLoadsBegun;
        } else if (!SettingsLoad::OnThisThread()) {
            // The load of this thread reads what is in force; it is about to put its own document there.
            fFirstLoadEnded.wait(lock, [this] { return fFirstLoadOver; });
        }
    }
    if (load)
        Load(load);
    std::lock_guard<std::mutex> lock(fMutex);
    return fDocument;
}

uint64 XMLSettings::Begin()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fLoaded = kTrue;
    return ++fLoadsBegun;
}

void XMLSettings::Finish(uint64 load, const std::shared_ptr<pugi::xml_document>& document, const Outcome& outcome)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (load >= fLoadInForce) {
            fLoadInForce = load;
            if (document)
                fDocument = document;
            fOutcome = outcome;
        }
    }
    // Before the logging service reads its section: a logger that waits for the first load holds that
    // service's reading.
    EndFirstLoad();
}

void XMLSettings::EndFirstLoad()
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (fFirstLoadOver)
            return;
        fFirstLoadOver = true;
    }
    fFirstLoadEnded.notify_all();
}

void XMLSettings::Load(uint64 load)
{
    const SettingsLoad::Scope loading;
    struct Ended
    {
        XMLSettings& settings;
        ~Ended() { settings.EndFirstLoad(); } // also when the load ends by an exception
    } ended{*this};
    Outcome outcome;
    IDFile file;
    try {
        file = FindSettingsFile();
        if (!StandsAt(file)) {
            outcome.code = kQvSettingsFileError;
            Finish(load, nullptr, outcome);
            return;
        }
        // A file that is not read or not parsed leaves the settings in force as they were.
        auto document = std::make_shared<pugi::xml_document>();
        std::string refusal;
        const pugi::xml_parse_result result =
            PugiXMLUtils::LoadFromIDFile(file, *document, &refusal, kMaxSettingsBytes);
        const bool parsed = result.status == pugi::status_ok;
        if (!parsed) {
            outcome.code = kQvSettingsLoadError;
            outcome.message = PMString::FromUTF8(result.description());
            outcome.message.Translate();
            outcome.reason = file.GetPath() + ": " +
                             (refusal.empty() ? std::string(result.description()) + " (at byte " +
                                                    std::to_string(result.offset) + ")"
                                              : refusal);
        }
        Finish(load, parsed ? document : nullptr, outcome);
        InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
        if (logging)
            logging->ReadSettings();
        if (!parsed) {
            if (logging && logging->IsEnabled("default", kQvLogTrace))
                LogLineUnchecked(logging, "default", kQvLogTrace, "<Refresh error=[Incorrect XML Document element]/>");
            if (logging && logging->IsEnabled("default", kQvLogError))
                LogLineUnchecked(logging, "default", kQvLogError, "<XMLSettings::Refresh error=[%s]/>",
                                 outcome.reason.c_str());
        }
    } catch (const std::exception& e) {
        outcome.code = kQvSettingsLoadError;
        PMString text = ErrorUtils::PMGetErrorString(kQvSettingsLoadError);
        text.Translate();
        StringUtils::ReplaceStringParameters(&text, PMString(e.what(), PMString::kDontTranslateDuringCall));
        outcome.message = text;
        outcome.reason = file.GetPath() + ": " + e.what();
        Finish(load, nullptr, outcome);
    } catch (...) {
        outcome.code = kQvSettingsLoadError;
        outcome.message.Clear();
        outcome.reason = file.GetPath() + ": the file could not be loaded";
        Finish(load, nullptr, outcome);
    }
}

IQvXMLElement* XMLSettings::GetElement(const WideString& name)
{
    try {
        const std::shared_ptr<pugi::xml_document> document = Document();
        pugi::xml_node root = document->document_element();
        if (!root)
            return nullptr;
        const std::string wanted = name.GetUTF8String();
        for (pugi::xml_node n = root.child(wanted.c_str()); n; n = n.next_sibling(wanted.c_str()))
            if (n.type() == pugi::node_element)
                return XMLElement::Make(n, document, true);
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
            LogLineUnchecked(logging, area, kQvLogTrace, "<XMLSettings::LogQvSettings>");
            indent.reset(new IndentIncreaser);
        }
        if (logging && logging->IsEnabled(area, kQvLogDump))
            LogLineUnchecked(logging, area, kQvLogDump, "===== Log all enabled configurable QvSettings =====");
    }
    try {
        const std::shared_ptr<pugi::xml_document> document = Document();
        pugi::xml_node root = document->document_element();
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
                    LogLineUnchecked(logging, u"QvSettings", kQvLogDump, u"%ls",
                                     QvStringUtils::ToWideBuffer(line).get());
            }
        } catch (...) {
        }
    } catch (...) {
        return;
    }
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (logging && logging->IsEnabled("default", kQvLogDump))
        LogLineUnchecked(logging, "default", kQvLogDump, "====================================================");
    if (logging && logging->IsEnabled(area, kQvLogTrace)) {
        if (indent && indent->IsArmed())
            indent->Disarm();
        LogLineUnchecked(logging, area, kQvLogTrace, "</XMLSettings::LogQvSettings>");
    }
}

CREATE_PMINTERFACE(XMLSettings, kXMLSettingsImpl);
