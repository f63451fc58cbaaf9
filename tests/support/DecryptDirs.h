// The fixture of the decrypt jobs' tests: a container directory and an output directory side by
// side, so a test sees anything that lands outside the chosen one, and a recording host holding
// the golden containers' password. Header-only: it needs the engine, which only the engine's
// tests link.
#pragma once

#include "engine/ContainerHeader.h"
#include "engine/JobOptions.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mv::test {

inline const std::string GoldenPassword = "golden password";

class TDecryptDirs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::CurrentHeader.Clear();
        std::filesystem::create_directory(inDir());
        std::filesystem::create_directory(outDir());
        host.PasswordText = GoldenPassword;
    }

    std::filesystem::path inDir() const { return root / "in"; }
    std::filesystem::path outDir() const { return root / "out"; }

    // The names in the output directory, sorted.
    std::vector<std::string> OutNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(outDir()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TTempDir root;
    TRecordingHost host;
    engine::TJobOptions options;
};

} // namespace mv::test
