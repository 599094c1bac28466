#include "CPassItemStyleCmd.h"

#include "AttributeCodeNames.h"
#include "GildensID.h"
#include "IQvStylingIntDataList.h"
#include "IQvStylingUtils.h"
#include "IUIDData.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "QvStylingID.h"
#include "TextWrapTransfer.h"
#include "ErrorUtils.h"
#include "ISession.h"

/// Passes the text wrap of a source image to target images (the object-style master switch and text wrap).
class PassImageItemStyleCmd : public CPassItemStyleCmd
{
public:
    explicit PassImageItemStyleCmd(IPMUnknown* boss) : CPassItemStyleCmd(boss) {}
    ~PassImageItemStyleCmd() override = default;

protected:
    void Do() override
    {
        InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
        if (!utils)
            return;
        // A failed step ends the pass, not the command: the steps done stay.
        const ErrorCode before = ErrorUtils::PMGetGlobalErrorCode();
        Pass(utils);
        ErrorUtils::PMSetGlobalErrorCode(before);
    }
    void DoNotify() override {}
    PMString* CreateName() override { return new PMString("kPassImageItemStyleCmd", PMString::kDontTranslateDuringCall); }

private:
    void Pass(IQvStylingUtils* utils)
    {
        try {
            InterfacePtr<IQvStylingIntDataList> codeData(this, PMIID(IID_IQVSTYLINGINTDATALIST));
            if (!codeData)
                throw "Missing IQvStylingIntDataList on PassImageItemStyleCmd boss";
            const K2Vector<int32> codes = codeData->GetCodes();
            InterfacePtr<IUIDData> sourceData(this, PMIID(IID_IUIDDATA));
            if (!sourceData)
                throw "Missing IUIDData on PassImageItemStyleCmd boss";
            const UIDRef source = sourceData->GetRef();
            if (!utils->ContainsAttributeCode(codes, AttributeCodes::kObjectStyle) ||
                !utils->ContainsAttributeCode(codes, AttributeCodes::kTextWrap))
                return;
            if (!source.GetDataBase())
                return;
            TextWrapTransfer::Pass(source, fItemList);
        } catch (...) {
            // The pass ends; what was processed stays.
        }
    }
};

CREATE_PMINTERFACE(PassImageItemStyleCmd, kPassImageItemStyleCmdImpl);
