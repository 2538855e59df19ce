// Compiling a generated material's HLSL by profile, with the compiled programs kept in and loaded from the
// material's cache file.
#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"

#include "core/text/SafePathComponent.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiPath.h"
#include "engine/dx9/shaders/NiD3DHLSLShaderProgram.h"
#include "engine/dx9/shaders/NiD3DProgramFactory.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/ShaderBlob.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace d3dx = plat::d3dx;

namespace
{
struct ProfileRow
{
    NiD3DGPUProgramCache::ProgramType m_eType;
    const char* m_pcProfile;
    std::vector<const char*> m_kAccepted;
};

const std::vector<ProfileRow>& ProfileTable()
{
    using T = NiD3DGPUProgramCache;
    static const std::vector<ProfileRow> table = {
        {T::PROGRAM_VERTEX, "vs_1_1", {"vs_1_1"}},
        {T::PROGRAM_VERTEX, "vs_2_0", {"vs_2_0", "vs_1_1"}},
        {T::PROGRAM_VERTEX, "vs_2_a", {"vs_2_a", "vs_2_0", "vs_1_1"}},
        {T::PROGRAM_VERTEX, "vs_3_0", {"vs_3_0", "vs_2_a", "vs_2_0", "vs_1_1"}},
        {T::PROGRAM_PIXEL, "ps_1_1", {"ps_1_1"}},
        {T::PROGRAM_PIXEL, "ps_1_2", {"ps_1_2", "ps_1_1"}},
        {T::PROGRAM_PIXEL, "ps_1_3", {"ps_1_3", "ps_1_2", "ps_1_1"}},
        {T::PROGRAM_PIXEL, "ps_1_4", {"ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {T::PROGRAM_PIXEL, "ps_2_0", {"ps_2_0", "ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {T::PROGRAM_PIXEL, "ps_2_a", {"ps_2_a", "ps_2_0", "ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {T::PROGRAM_PIXEL, "ps_2_b", {"ps_2_b", "ps_2_0", "ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
        {T::PROGRAM_PIXEL, "ps_3_0", {"ps_3_0", "ps_2_a", "ps_2_0", "ps_1_4", "ps_1_3", "ps_1_2", "ps_1_1"}},
    };
    return table;
}

// The path in engine form with its dot-dots resolved.
std::string Normalised(const char* path)
{
    char buffer[kNiMaxPath * 4];
    std::snprintf(buffer, sizeof(buffer), "%s", path);
    NiPath::RemoveDotDots(buffer);
    std::string text(buffer);
    while (text.size() > 1 && text.back() == '\\')
    {
        text.pop_back();
    }
    return text;
}

const char* Text(const NiFixedString& text)
{
    return text.Exists() ? static_cast<const char*>(text) : "";
}

struct HeldBuffer
{
    ~HeldBuffer()
    {
        if (m_pkBuffer != nullptr)
        {
            m_pkBuffer->Release();
        }
    }
    d3dx::Buffer* m_pkBuffer = nullptr;
};
} // namespace

NiD3DGPUProgramCache::NiD3DGPUProgramCache(uint32_t versionStamp, const char* workingDirectory,
                                           ProgramType type, const NiFixedString& profile,
                                           const NiFixedString& materialName, bool locked, bool autoWrite,
                                           bool writeSource, bool load)
    : NiGPUProgramCache(versionStamp, locked, autoWrite), m_eProgramType(type), m_bWriteSource(writeSource),
      m_kMaterialName(materialName)
{
    const std::string material = MakeSafePathComponent(Text(materialName));
    const std::string profileText = MakeSafePathComponent(Text(profile));
    const std::string fileName = material + "_" + profileText + "_DX9.cache";
    SetBaseFileName(NiFixedString(fileName.c_str()));
    const bool hasDirectory = workingDirectory != nullptr && workingDirectory[0] != '\0';
    if (hasDirectory)
    {
        SetWorkingDirectory(NiFixedString(workingDirectory));
    }
    SetProfile(profile);
    for (const char* accepted : GetAcceptableProfiles(type, profile))
    {
        GetAcceptedProfileArray().Add(NiFixedString(accepted));
    }
    if (load && hasDirectory)
    {
        Load();
    }
}

NiD3DGPUProgramCache::~NiD3DGPUProgramCache() = default;

std::vector<const char*> NiD3DGPUProgramCache::GetAcceptableProfiles(ProgramType type, const char* profile)
{
    if (profile != nullptr)
    {
        for (const ProfileRow& row : ProfileTable())
        {
            if (row.m_eType == type && strcasecmp(row.m_pcProfile, profile) == 0)
            {
                return row.m_kAccepted;
            }
        }
    }
    return {};
}

bool NiD3DGPUProgramCache::IsPathUnder(const char* path, const char* directory)
{
    if (path == nullptr || directory == nullptr || directory[0] == '\0')
    {
        return false;
    }
    const std::string file = Normalised(path);
    const std::string folder = Normalised(directory);
    if (file.size() <= folder.size() + 1 || file.compare(0, folder.size(), folder) != 0)
    {
        return false;
    }
    return folder.back() == '\\' || file[folder.size()] == '\\';
}

bool NiD3DGPUProgramCache::FileInsideDirectory() const
{
    return GetFilePath().Exists() && IsPathUnder(GetFilePath(), GetWorkingDirectory());
}

bool NiD3DGPUProgramCache::Load()
{
    return FileInsideDirectory() && NiGPUProgramCache::Load();
}

bool NiD3DGPUProgramCache::Save()
{
    return FileInsideDirectory() && NiGPUProgramCache::Save();
}

bool NiD3DGPUProgramCache::AppendEntry(NiGPUProgramCacheEntry* entry, const NiFixedString& name)
{
    return FileInsideDirectory() && NiGPUProgramCache::AppendEntry(entry, name);
}

bool NiD3DGPUProgramCache::GetSourcePath(const char* programName, std::string& path) const
{
    const NiFixedString& directory = GetWorkingDirectory();
    if (!directory.Exists() || programName == nullptr)
    {
        return false;
    }
    const std::string material = MakeSafePathComponent(Text(m_kMaterialName));
    const std::string program = MakeSafePathComponent(programName);
    const char* suffix = m_eProgramType == PROGRAM_VERTEX ? "V" : "P";
    char buffer[kMaxSourcePath + 1];
    const int length =
        std::snprintf(buffer, sizeof(buffer), "%s\\%s\\%s-%s.%s", static_cast<const char*>(directory),
                      material.c_str(), program.c_str(), suffix, kSourceExtension);
    // A cut path would name another file.
    if (length < 0 || static_cast<uint32_t>(length) > kMaxSourcePath)
    {
        return false;
    }
    path.assign(buffer, static_cast<size_t>(length));
    return IsPathUnder(path.c_str(), directory);
}

NiGPUProgram* NiD3DGPUProgramCache::GenerateProgram(const NiFixedString& name, const char* source,
                                                    NiMaterialResourceArray& descriptors)
{
    if (IsLocked())
    {
        return nullptr;
    }
    std::string path;
    if (source == nullptr || !name.Exists())
    {
        descriptors.RemoveAll();
        return nullptr;
    }
    // A cache without a folder keeps its programs in memory for the session: the compiler's
    // messages name the file the program would have, and nothing is written.
    const bool inMemory = !GetWorkingDirectory().Exists();
    if (inMemory)
    {
        path = MakeSafePathComponent(Text(m_kMaterialName)) + "\\" + MakeSafePathComponent(Text(name)) +
               (m_eProgramType == PROGRAM_VERTEX ? "-V." : "-P.") + kSourceExtension;
    }
    else if (!GetSourcePath(name, path))
    {
        descriptors.RemoveAll();
        return nullptr;
    }
    // Compiler messages then name the generated file, and the source's first line is line 2.
    std::string text = "#line 2 \"" + path + "\"\n";
    text += source;
    const auto size = static_cast<uint32_t>(text.size());

    NiD3DShaderProgramPtr program;
    if (m_eProgramType == PROGRAM_VERTEX)
    {
        program = NiD3DProgramFactory::CreateVertexShaderFromBuffer(path.c_str(), text.c_str(), size,
                                                                    path.c_str(), GetProfile());
    }
    else if (m_eProgramType == PROGRAM_PIXEL)
    {
        program = NiD3DProgramFactory::CreatePixelShaderFromBuffer(path.c_str(), text.c_str(), size,
                                                                   path.c_str(), GetProfile());
    }
    if (m_bWriteSource && !inMemory)
    {
        WriteShaderSource(path.c_str(), text.c_str());
    }
    if (program == nullptr || !PruneDescriptors(program, descriptors))
    {
        descriptors.RemoveAll();
        return nullptr;
    }
    NiGPUProgramCacheEntryPtr entry = new NiGPUProgramCacheEntry;
    entry->SetProgram(program);
    for (uint32_t i = 0; i < descriptors.GetSize(); ++i)
    {
        entry->AppendDescriptor(descriptors.GetAt(i));
    }
    InsertProgram(name, entry);
    if (GetWriteThrough())
    {
        AppendEntry(entry, name);
    }
    return program;
}

bool NiD3DGPUProgramCache::SaveProgramData(NiFile& file, NiGPUProgram* program)
{
    const char* className = nullptr;
    if (dynamic_cast<NiD3DHLSLVertexShader*>(program) != nullptr)
    {
        className = kVertexClassName;
    }
    else if (dynamic_cast<NiD3DHLSLPixelShader*>(program) != nullptr)
    {
        className = kPixelClassName;
    }
    // Only the two HLSL program classes can be read back.
    if (className == nullptr)
    {
        return false;
    }
    const auto* d3dProgram = static_cast<NiD3DShaderProgram*>(program);
    const uint32_t size = d3dProgram->GetCodeSize();
    if (size > 0 && d3dProgram->GetCode() == nullptr)
    {
        return false;
    }
    return WriteString(file, className) && NiStreamSaveBinary(file, size) &&
           (size == 0 || file.Write(d3dProgram->GetCode(), size) == size);
}

bool NiD3DGPUProgramCache::LoadProgramData(NiFile& file, const NiFixedString& name, NiGPUProgramPtr& program,
                                           bool skip)
{
    program = nullptr;
    std::string className;
    bool isNull = false;
    if (!ReadString(file, kMaxStringSize, className, isNull) || isNull)
    {
        return false;
    }
    bool vertex = false;
    if (strcasecmp(className.c_str(), kVertexClassName) == 0)
    {
        vertex = true;
    }
    else if (strcasecmp(className.c_str(), kPixelClassName) != 0)
    {
        return false;
    }
    uint32_t size = 0;
    if (!NiStreamLoadBinary(file, size) || size > GetRemainingBytes(file))
    {
        return false;
    }
    if (skip)
    {
        file.Seek(static_cast<int32_t>(size));
        return true;
    }
    HeldBuffer code;
    if (d3dx::D3DXCreateBuffer(size, &code.m_pkBuffer) != d3dx::kOk || code.m_pkBuffer == nullptr)
    {
        return false;
    }
    if (size > 0 && file.Read(code.m_pkBuffer->GetBufferPointer(), size) != size)
    {
        return false;
    }
    // Code that is not a well-formed blob of the substitute compiler makes no program: the entry
    // is read and stays a cache miss.
    d3dx::ShaderBlob blob;
    if (!d3dx::ReadShaderBlob(code.m_pkBuffer->GetBufferPointer(), size, blob))
    {
        return true;
    }
    auto* creator = dynamic_cast<NiD3DShaderProgramCreatorHLSL*>(
        NiD3DProgramFactory::GetProgramCreator(kSourceExtension));
    NiD3DProgramFactory* factory = NiD3DProgramFactory::GetInstance();
    if (creator == nullptr)
    {
        return true;
    }
    // Named like the program GenerateProgram makes, so that one material's program never
    // stands in for another's in the factory.
    std::string programName;
    if (!GetSourcePath(name, programName))
    {
        programName = name.Exists() ? static_cast<const char*>(name) : "";
    }
    if (vertex)
    {
        NiD3DVertexShader* made = creator->CreateVertexShaderFromD3DXBuffer(
            code.m_pkBuffer, size, programName.c_str(), "Main", GetProfile(), nullptr, 0, false, true);
        program = made;
        if (made != nullptr && factory != nullptr)
        {
            factory->InsertVertexShader(made);
        }
    }
    else
    {
        NiD3DPixelShader* made = creator->CreatePixelShaderFromD3DXBuffer(
            code.m_pkBuffer, size, programName.c_str(), "Main", GetProfile(), true);
        program = made;
        if (made != nullptr && factory != nullptr)
        {
            factory->InsertPixelShader(made);
        }
    }
    return true;
}

bool NiD3DGPUProgramCache::WriteShaderSource(const char* path, const char* text)
{
    const NiFixedString& directory = GetWorkingDirectory();
    if (!directory.Exists() || path == nullptr || text == nullptr)
    {
        return false;
    }
    if (!NiFile::DirectoryExists(directory) && !NiFile::CreateDirectoryRecursive(directory))
    {
        return false;
    }
    if (!IsPathUnder(path, directory))
    {
        return false;
    }
    char folder[kNiMaxPath * 4];
    std::snprintf(folder, sizeof(folder), "%s", path);
    NiPath::Standardize(folder);
    char* last = std::strrchr(folder, '\\');
    if (last == nullptr)
    {
        return false;
    }
    *last = '\0';
    if (!NiFile::DirectoryExists(folder) && !NiFile::CreateDirectoryRecursive(folder))
    {
        return false;
    }
    NiFile* file = NiFile::GetFile(path, NiFile::WRITE_ONLY);
    if (file == nullptr || !*file)
    {
        delete file;
        return false;
    }
    const auto length = static_cast<uint32_t>(std::strlen(text));
    bool good = file->Write(text, length) == length;
    good = file->Flush() && good && static_cast<bool>(*file);
    delete file;
    return good;
}
