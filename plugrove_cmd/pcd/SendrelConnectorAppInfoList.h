#pragma once
#include "SendrelConnectorAppInfo.h"
#include "SoVector.h"

namespace RoZavirod {

/// The application records in the order they were added; the list owns them.
class SendrelConnectorAppInfoList : public SoHeap
{
public:
    SendrelConnectorAppInfoList() = default;
    ~SendrelConnectorAppInfoList() override;
    SendrelConnectorAppInfoList(const SendrelConnectorAppInfoList&) = delete;
    SendrelConnectorAppInfoList& operator=(const SendrelConnectorAppInfoList&) = delete;

    /// Deletes every record.
    void Clear();
    /// Takes the record, unless the list holds an equal one: then the record is deleted and false returned.
    bool AddApp(SendrelConnectorAppInfo* record);
    /// The first record whose specifier is the text; else, when the text's normalised form differs from
    /// it, the first record whose specifier is that form; else nullptr.
    SendrelConnectorAppInfo* Find(const char* specifier) const;
    /// Copies the record that Find gives into record; false when there is none.
    bool CopyTo(const char* specifier, SendrelConnectorAppInfo& record) const;
    /// Gives every redirecting record the path its redirection leads to. A chain of redirections is
    /// followed until it comes back to a record it has passed through.
    bool ResolveRedirects();

    std::size_t Count() const { return fRecords.Count(); }
    SendrelConnectorAppInfo* Get(std::size_t index) const { return fRecords.Get(index); }

private:
    SoString ResolvedPath(const SendrelConnectorAppInfo& record, SoVector<const SendrelConnectorAppInfo>& chain) const;

    SoVector<SendrelConnectorAppInfo> fRecords;
};

} // namespace RoZavirod
