#pragma once
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace signintest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
/// Creates the folder and its missing parents, each with mode 0755.
void MakeFolders(const std::string& path);
/// Copies a file, giving the copy the mode.
void CopyFile(const std::string& from, const std::string& to, unsigned mode);
std::vector<std::string> Lines(const std::string& text);
std::string Sha256Hex(const std::string& text);

/// A private temporary folder per test, holding the known folders: common application data,
/// local application data and common files.
class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& Root() const { return fRoot; }
    std::string CommonAppData() const { return fRoot + "/common-appdata"; }
    std::string LocalAppData() const { return fRoot + "/local-appdata"; }
    std::string CommonFiles() const { return fRoot + "/common-files"; }

private:
    testkit::TempFolder fFolder{"signin-test"};
    std::string fRoot = fFolder.Path();
    std::vector<std::unique_ptr<testkit::ScopedEnv>> fEnv;
};

} // namespace signintest
