#pragma once
#include "FileOpCommand.h"

/// "Exist": Answers whether something exists at "srcPath".
class CExistCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "Exist"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
