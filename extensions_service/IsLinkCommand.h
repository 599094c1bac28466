#pragma once
#include "FileOpCommand.h"

/// "IsLink": Answers whether "srcPath" is a symbolic link (to something that exists).
class CIsLinkCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "IsLink"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
