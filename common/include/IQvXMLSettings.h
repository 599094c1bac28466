#pragma once
#include "IQvXMLElement.h"
#include "PMString.h"

/// The settings file "QvSettings.xml" and its top-level sections (on the utilities boss).
class IQvXMLSettings : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVXMLSETTINGS);

    /// (Re)loads the file. A file that cannot be read or parsed leaves the settings in force as they were.
    /// Safe beside the other operations on other threads.
    virtual void Refresh() = 0;
    /// The first top-level element of that name (a new reference), or null. Loads the file first if it was
    /// never loaded, or waits while the first load runs on another thread. The element holds the document it
    /// belongs to: after a reload it still reads the settings of before. It and the elements reached from it
    /// take no change (AddChild and SetAttribute refuse).
    virtual IQvXMLElement* GetElement(const WideString& name) = 0;
    /// The outcome of the last load: 0, kQvSettingsFileError (no file) or kQvSettingsLoadError.
    virtual int32 GetError(PMString& message) = 0;
    /// Writes every configurable section into the log.
    virtual void LogQvSettings() = 0;
    /// The outcome of the last load as GetError gives it, and when the file was found but not loaded, the
    /// reason in full: the file, then the parser's description with the byte where it stopped, or why the
    /// file was not read (not a regular file, a link, too large, unreadable). Empty otherwise.
    virtual int32 GetErrorReason(PMString& reason) = 0;
};
