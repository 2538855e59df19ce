// A platform GPU program cache for tests: "compiling" turns the source text into a program whose
// constants are the source's words, and a program's bytes in the file are that text. Names a test
// lists in m_refusedNames fail to compile, as programs too large for the profile do.
#pragma once

#include "engine/core/NiFile.h"
#include "engine/core/NiGPUProgramCache.h"

#include "tests/support/GPUProgramCacheBytes.h"

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace gpucachetest
{
class TestGPUProgram : public NiGPUProgram
{
public:
    explicit TestGPUProgram(std::string code) : m_code(std::move(code))
    {
        std::istringstream words(m_code);
        for (std::string word; words >> word;)
        {
            m_constants.push_back(word);
        }
    }
    uint32_t GetConstantCount() const override { return static_cast<uint32_t>(m_constants.size()); }
    const char* GetConstantName(uint32_t index) const override
    {
        return index < m_constants.size() ? m_constants[index].c_str() : nullptr;
    }

    std::string m_code;
    std::vector<std::string> m_constants;
};

class TestGPUProgramCache : public NiGPUProgramCache
{
public:
    TestGPUProgramCache(const std::string& directory, uint32_t stamp = 1, bool writeThrough = false,
                        bool locked = false, const char* profile = "vs_test")
        : NiGPUProgramCache(stamp, locked, writeThrough)
    {
        SetProfile(profile);
        GetAcceptedProfileArray().Add(NiFixedString(profile));
        SetBaseFileName("programs_vs_test.cache");
        if (!directory.empty())
        {
            SetWorkingDirectory(NiFixedString(directory.c_str()));
        }
    }

    const char* GetShaderLanguage() const override { return m_language; }
    const char* GetPlatformSpecificCodeID() const override { return m_platform; }

    NiGPUProgram* GenerateProgram(const NiFixedString& name, const char* source,
                                  NiMaterialResourceArray& descriptors) override
    {
        if (IsLocked())
        {
            return nullptr;
        }
        const char* nameText = name;
        if (source == nullptr || std::string(source).find("error") != std::string::npos ||
            m_refusedNames.count(nameText != nullptr ? nameText : "") != 0)
        {
            AddFailedProgram(name);
            return nullptr;
        }
        NiGPUProgramPtr program = new TestGPUProgram(source);
        if (!PruneDescriptors(program, descriptors))
        {
            return nullptr;
        }
        NiGPUProgramCacheEntryPtr entry = new NiGPUProgramCacheEntry;
        entry->SetProgram(program);
        for (uint32_t i = 0; i < descriptors.GetSize(); ++i)
        {
            entry->AppendDescriptor(descriptors.GetAt(i));
        }
        if (GetWriteThrough())
        {
            m_lastAppend = AppendEntry(entry, name);
        }
        InsertProgram(name, entry);
        return program;
    }

    bool SaveProgramData(NiFile& file, NiGPUProgram* program) override
    {
        if (program == nullptr)
        {
            return false;
        }
        const std::string& code = static_cast<TestGPUProgram*>(program)->m_code;
        const uint32_t size = static_cast<uint32_t>(code.size());
        return WriteString(file, kProgramClassName) && NiStreamSaveBinary(file, size) &&
               file.Write(code.data(), size) == size;
    }

    bool LoadProgramData(NiFile& file, const NiFixedString&, NiGPUProgramPtr& program, bool skip) override
    {
        std::string className;
        bool isNull = false;
        uint32_t size = 0;
        if (!ReadString(file, kMaxStringSize, className, isNull) || className != kProgramClassName ||
            !NiStreamLoadBinary(file, size) || size > GetRemainingBytes(file))
        {
            return false;
        }
        if (skip)
        {
            file.Seek(static_cast<int32_t>(size));
            return true;
        }
        std::string code(size, '\0');
        if (file.Read(code.data(), size) != size)
        {
            return false;
        }
        program = new TestGPUProgram(code);
        return true;
    }

    const char* m_platform = "TEST";
    const char* m_language = "testsl";
    bool m_lastAppend = false;
    std::set<std::string> m_refusedNames;
};
} // namespace gpucachetest
