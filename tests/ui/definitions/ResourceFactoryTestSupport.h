// Shared pieces of the resource factory tests: a working folder for loose files and package
// archives, a running engine with the image readers, and a factory whose UI log is recorded.
#pragma once

#include "TemplateTestSupport.h"

#include "core/text/HashString.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/scene/NiSceneLibrary.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ImageWriter.h"
#include "tools/datalib/QmpWriter.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/ResourceFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class ResourceFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        CorvUi::GetDefinitionRegistry().Clear();
        factory = std::make_unique<CorvUi::ResourceFactory>(&log);
    }
    void TearDown() override
    {
        factory.reset();
        CorvUi::GetDefinitionRegistry().Clear();
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
    }

    // A loose file under the working folder.
    void Loose(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(working.Folder().WriteFile(path, text));
    }
    void LooseBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(working.Folder().WriteFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end())));
    }
    // A 64 x 32 image file.
    void LooseImage(const std::string& path)
    {
        LooseBytes(path,
                   imagetest::WriteTgaTrueColor(imagetest::MakePattern(64, 32, 7), imagetest::TgaOptions{}));
    }
    // Builds and mounts a package archive with the entries.
    void Archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        QmpWriter writer;
        for (const auto& [entry, text] : entries)
            writer.Add(entry, std::vector<uint8_t>(text.begin(), text.end()), 0);
        ASSERT_TRUE(writer.WriteFile(working.Folder() / name));
        ASSERT_TRUE(FileSystem::MountArchive(name.c_str()));
    }

    void Load(const std::string& file, const std::string& defaultDir, const std::string& overrideDir = "")
    {
        factory->LoadResources(file, defaultDir, overrideDir);
    }

    // The texts of the lines of one filter type, in order.
    std::vector<std::string> Lines(int filter) const
    {
        std::vector<std::string> texts;
        for (const auto& [type, text] : log.lines)
        {
            if (type == filter)
                texts.push_back(text);
        }
        return texts;
    }
    bool Logged(int filter, const std::string& text) const
    {
        const auto lines = Lines(filter);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // The files read, by their debug lines, in order.
    std::vector<std::string> FilesRead() const
    {
        std::vector<std::string> files;
        const std::string prefix = " Loading XML template file '";
        for (const auto& text : Lines(CorvUi::kResourceLogDebug))
        {
            if (text.rfind(prefix, 0) == 0)
                files.push_back(text.substr(prefix.size(), text.size() - prefix.size() - 4));
        }
        return files;
    }

    ScopedWorkingFolder working;
    RecordingUiLog log;
    std::unique_ptr<CorvUi::ResourceFactory> factory;
};

// Two paths ordered by their key (the hash of the path), smaller first.
inline std::pair<std::string, std::string> ByKey(const std::string& a, const std::string& b)
{
    return HashString(a.c_str()) < HashString(b.c_str()) ? std::make_pair(a, b) : std::make_pair(b, a);
}
