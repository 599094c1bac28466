#pragma once
#include "FileOpCommand.h"

/// "directoryIsEmpty": Answers whether the folder "srcPath" is empty (false also when it cannot be listed).
class CIsDirectoryEmptyCommand final : public CFileOpCommand
{
public:
    const char* name() const override { return "directoryIsEmpty"; }
    void execute(rozozerezeda::ncomm::INCHost::IRequest* request) override;
};
