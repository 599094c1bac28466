#pragma once
#include "IDFile.h"
#include "IDs.h"

#include <cstdint>

/// Access to a plug-in's resource file.
class PUBLIC_DECL IResourceAccess
{
public:
    virtual ~IResourceAccess() = default;
    virtual IDFile GetResourceFile() const = 0;
};

/// Resource access over a plug-in's static resource-file record.
class PUBLIC_DECL WBaseResourceAccess : public IResourceAccess
{
public:
    struct ResourceFileInfo
    {
        IDFile file;
        int16 noFile = 1;
        int16 reserved = 0;
        void* cookie = nullptr;
    };

    explicit WBaseResourceAccess(ResourceFileInfo& info) : fInfo(info) {}
    WBaseResourceAccess(ResourceFileInfo& info, const IDFile* file) : fInfo(info), fOverride(file ? *file : IDFile()),
                                                                      fHasOverride(file != nullptr) {}
    WBaseResourceAccess(ResourceFileInfo& info, PluginID) : fInfo(info) {}

    /// The resource file: the one given at construction, else the record's file (empty when it has none).
    IDFile GetResourceFile() const override;

private:
    ResourceFileInfo& fInfo;
    IDFile fOverride;
    bool fHasOverride = false;
};
