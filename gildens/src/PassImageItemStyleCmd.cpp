/*
 * Passes the text wrap of the source item onto the command's target items, but only when the pass
 * codes hold both the object-style code and the text-wrap code. The transfer itself is left to
 * TextWrapTransfer::Pass, which gets the source reference and the whole target list.
 */
#include "PassStyleCmd.h"

#include "AttributeCodeNames.h"
#include "CQvException.h"
#include "GildensID.h"
#include "IQvStylingUtils.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "QvStylingID.h"
#include "TextWrapTransfer.h"
#include "ISession.h"

/// Passes the text wrap of a source image to target images (the object-style master switch and text wrap).
class PassImageItemStyleCmd : public PassStyleCmd
{
public:
    explicit PassImageItemStyleCmd(IPMUnknown* boss) : PassStyleCmd(boss, "kPassImageItemStyleCmd") {}
    ~PassImageItemStyleCmd() override = default;

protected:
    void DoPass() override
    {
        InterfacePtr<IQvStylingUtils> utils(QueryStylingUtils());
        const K2Vector<int32> codes = PassCodes();
        const UIDRef source = PassSource();
        if (!utils->ContainsAttributeCode(codes, AttributeCodes::kObjectStyle) ||
            !utils->ContainsAttributeCode(codes, AttributeCodes::kTextWrap))
            return;
        // A source reference without a database ends the pass quietly instead of throwing.
        if (!source.GetDataBase())
            return;
        TextWrapTransfer::Pass(source, fItemList);
    }
};

CREATE_PMINTERFACE(PassImageItemStyleCmd, kPassImageItemStyleCmdImpl);
