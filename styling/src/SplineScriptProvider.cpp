/*
 * Exposes each page item's package tag as two string script properties. A get reads the item's
 * IGildenPersistInfo, while a put builds the tag command with both names and processes it, so the
 * change can be undone. Any other property goes to the base provider.
 */
#include "CScriptProvider.h"
#include "CmdUtils.h"
#include "IGildenPersistInfo.h"
#include "IScript.h"
#include "IScriptRequestData.h"
#include "ISetGildenCmdData.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "QvStylingID.h"
#include "ScriptData.h"

namespace {
/// The page item's package tag: the library name and the item name.
constexpr ScriptID kLibraryNameProperty = MakeScriptID("Qssn");
constexpr ScriptID kItemNameProperty = MakeScriptID("Qlin");
} // namespace

/// The package tag of page items as two script properties; writes go through the undoable tag command.
class SplineScriptProvider : public CScriptProvider
{
public:
    explicit SplineScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    ~SplineScriptProvider() override = default;

    ErrorCode AccessProperty(ScriptID property, IScriptRequestData* data, IScript* object) override
    {
        // Only the two tag properties are handled here.
        if (property != kLibraryNameProperty && property != kItemNameProperty)
            return CScriptProvider::AccessProperty(property, data, object);
        InterfacePtr<IGildenPersistInfo> tag(object, PMIID(IID_IGILDENPERSISTINFO));
        if (data->IsPropertyGet()) {
            PMString value;
            // An item without a tag reads as an empty string and still returns success.
            if (tag)
                value = property == kLibraryNameProperty ? tag->GetLibraryName() : tag->GetItemName();
            ScriptData reply;
            reply.SetPMString(value);
            data->AppendReturnData(object, property, reply);
            return kSuccess;
        }
        if (data->IsPropertyPut()) {
            // A put on an item without a tag does nothing and returns success.
            if (!tag)
                return kSuccess;
            ScriptData given;
            PMString value;
            data->ExtractRequestData(property, given);
            given.GetPMString(value);
            // The command always writes both names, so the name not being set is read back from
            // the tag to keep its value. For example, putting the item name keeps the current
            // library name.
            const PMString libraryName = property == kLibraryNameProperty ? value : tag->GetLibraryName();
            const PMString itemName = property == kItemNameProperty ? value : tag->GetItemName();
            InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kSetGildenPersistInfoCmdBoss)));
            if (cmd) {
                cmd->SetItemList(UIDList(::GetUIDRef(object)));
                InterfacePtr<ISetGildenCmdData> names(cmd, PMIID(IID_ISETGILDENCMDDATA));
                names->SetLibraryName(libraryName);
                names->SetItemName(itemName);
                CmdUtils::ProcessCommand(cmd);
            }
            return kSuccess;
        }
        // A request that is neither a get nor a put fails.
        return kFailure;
    }
};

CREATE_PMINTERFACE(SplineScriptProvider, kSplineScriptProviderImpl);
