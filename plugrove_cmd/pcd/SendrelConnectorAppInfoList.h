#pragma once
#include "PositionIndex.h"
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
    /// Gives every redirecting record the path its redirection leads to: the path of the last record
    /// along the chain of redirections that has one, as the paths were before. A chain is followed until
    /// it comes back to a record it has passed through. Each record is resolved once, so the whole list
    /// costs time linear in its size.
    bool ResolveRedirects();

    std::size_t Count() const { return fRecords.Count(); }
    SendrelConnectorAppInfo* Get(std::size_t index) const { return fRecords.Get(index); }

private:
    static std::uint64_t ContentHash(const SendrelConnectorAppInfo& record);
    /// The position of the first record of that exact specifier, or -1.
    long PositionOf(const char* specifier) const;
    /// Find's rule, as a position or -1.
    long FindPosition(const char* specifier) const;
    void IndexContents();

    SoVector<SendrelConnectorAppInfo> fRecords;
    /// The first record of each specifier (records keep their specifiers).
    PositionIndex fBySpecifier;
    /// Every record by a hash of all its fields, for the duplicate check; rebuilt after paths change.
    PositionIndex fByContent;
    bool fContentsIndexed = true;
};

} // namespace RoZavirod
