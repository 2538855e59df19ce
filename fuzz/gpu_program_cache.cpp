// Fuzz target: a GPU program cache file from arbitrary bytes, loaded by a small platform cache
// (programs are opaque bytes behind a class-name string) and, when it loads, saved back.
#include "engine/core/NiFile.h"
#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiInit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
constexpr const char* kClassName = "TestGPUProgram";

class OpaqueProgram : public NiGPUProgram
{
public:
    explicit OpaqueProgram(std::string code) : m_code(std::move(code)) {}
    uint32_t GetConstantCount() const override { return 0; }
    const char* GetConstantName(uint32_t) const override { return nullptr; }
    std::string m_code;
};

class FuzzCache : public NiGPUProgramCache
{
public:
    explicit FuzzCache(const char* directory) : NiGPUProgramCache(1, false, false)
    {
        SetProfile("vs_test");
        SetBaseFileName("programs_vs_test.cache");
        SetWorkingDirectory(directory);
    }
    const char* GetShaderLanguage() const override { return "testsl"; }
    const char* GetPlatformSpecificCodeID() const override { return "TEST"; }
    bool SaveProgramData(NiFile& file, NiGPUProgram* program) override
    {
        if (program == nullptr)
        {
            return false;
        }
        const std::string& code = static_cast<OpaqueProgram*>(program)->m_code;
        const uint32_t size = static_cast<uint32_t>(code.size());
        return WriteString(file, kClassName) && NiStreamSaveBinary(file, size) &&
               file.Write(code.data(), size) == size;
    }
    bool LoadProgramData(NiFile& file, const NiFixedString&, NiGPUProgramPtr& program, bool skip) override
    {
        std::string className;
        bool isNull = false;
        uint32_t size = 0;
        if (!ReadString(file, kMaxStringSize, className, isNull) || className != kClassName ||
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
        program = new OpaqueProgram(code);
        return true;
    }
};

struct Folder
{
    Folder()
    {
        char pattern[] = "/tmp/qm-fuzz-gpucache-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
        {
            m_path = pattern;
        }
    }
    ~Folder()
    {
        std::remove((m_path + "/programs_vs_test.cache").c_str());
        ::rmdir(m_path.c_str());
    }
    std::string m_path;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiInit(nullptr);
        return true;
    }();
    (void)started;
    static Folder folder;
    if (folder.m_path.empty())
    {
        return 0;
    }
    const std::string path = folder.m_path + "/programs_vs_test.cache";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return 0;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
    {
        return 0;
    }
    FuzzCache cache(folder.m_path.c_str());
    if (cache.Load())
    {
        cache.Save();
    }
    return 0;
}
