/*
 * Serves script reads and writes of the package-library boolean on library objects and hands every
 * other property to the base provider. A get replies with the flavor the styling utilities report
 * for the library. A put first checks that the library is writable, then stores the given boolean
 * through the same utilities.
 */
#include "CScriptProvider.h"
#include "GildensID.h"
#include "ILibrary.h"
#include "IQvStylingUtils.h"
#include "IScript.h"
#include "IScriptRequestData.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "ScriptData.h"

/// The property "Qpsl" of libraries: whether the library is a package library (its flavor). A closed library
/// is refused (kScriptObjectGoneError), and a read-only one takes no write (kLibraryReadOnlyError).
class LibraryScriptProvider : public CScriptProvider
{
public:
    explicit LibraryScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    ~LibraryScriptProvider() override = default;

    ErrorCode AccessProperty(ScriptID property, IScriptRequestData* data, IScript* object) override
    {
        if (property != ScriptID(kPackageLibraryPropertyScriptID))
            return CScriptProvider::AccessProperty(property, data, object);
        if (object && object->IsGone())
            return kScriptObjectGoneError;
        InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
        InterfacePtr<ILibrary> library(object, PMIID(IID_ILIBRARY));
        // Null request data, missing styling utilities or an object without a library interface
        // all give kFailure. This check comes after the gone check, so a closed library still
        // reports kScriptObjectGoneError.
        if (!data || !utils || !library)
            return kFailure;
        if (data->IsPropertyGet()) {
            ScriptData reply;
            reply.SetBoolean(utils->IsGildenFlavor(library));
            data->AppendReturnData(object, property, reply);
            return kSuccess;
        }
        if (data->IsPropertyPut()) {
            if (library->IsReadOnly())
                return kLibraryReadOnlyError;
            ScriptData given;
            data->ExtractRequestData(property, given);
            bool16 package = kFalse;
            // A put whose value is not a boolean changes nothing but still returns kSuccess.
            if (given.GetBoolean(package) == kSuccess)
                utils->SetGildenFlavor(library, package);
            return kSuccess;
        }
        // A request that is neither a get nor a put fails.
        return kFailure;
    }
};

CREATE_PMINTERFACE(LibraryScriptProvider, kLibraryScriptProviderImpl);
