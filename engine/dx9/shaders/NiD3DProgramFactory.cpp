// The program factory: creators by file extension, the program directories and the made programs by name.
#include "engine/dx9/shaders/NiD3DProgramFactory.h"

#include "engine/core/NiFile.h"
#include "engine/core/NiFilename.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

NiD3DProgramFactory* NiD3DProgramFactory::ms_pkFactory = nullptr;
NiTStringMap<NiD3DShaderProgramCreator*>* NiD3DProgramFactory::ms_pkCreators = nullptr;
uint32_t NiD3DProgramFactory::ms_uiUniversalFlags = 0;

namespace
{
size_t BoundedLength(const char* text, size_t limit)
{
    size_t length = 0;
    while (length < limit && text[length] != '\0')
    {
        ++length;
    }
    return length;
}

// The extension of a name without its dot, lower-cased; the whole name when it has none. False
// when it does not fit.
bool CreatorKey(const char* fileName, char* key)
{
    if (fileName == nullptr || fileName[0] == '\0' ||
        BoundedLength(fileName, NiD3DProgramFactory::kMaxPath) >= NiD3DProgramFactory::kMaxPath)
    {
        return false;
    }
    const NiFilename split(fileName);
    const char* extension = split.GetExt();
    const char* text = extension[0] == '.' ? extension + 1 : (extension[0] != '\0' ? extension : fileName);
    if (extension[0] == '\0')
    {
        text = fileName;
    }
    const size_t length = BoundedLength(text, NiD3DProgramFactory::kMaxExtension);
    if (length >= NiD3DProgramFactory::kMaxExtension)
    {
        return false;
    }
    for (size_t i = 0; i < length; ++i)
    {
        key[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    key[length] = '\0';
    return true;
}
} // namespace

NiD3DProgramFactory::NiD3DProgramFactory() = default;

NiD3DProgramFactory* NiD3DProgramFactory::Create()
{
    if (ms_pkFactory == nullptr)
    {
        ms_pkFactory = new NiD3DProgramFactory;
        ms_pkFactory->IncRefCount();
    }
    return ms_pkFactory;
}

void NiD3DProgramFactory::Shutdown()
{
    NiD3DProgramFactory* factory = ms_pkFactory;
    if (factory != nullptr)
    {
        ms_pkFactory = nullptr;
        factory->DecRefCount();
    }
}

NiD3DProgramFactory::~NiD3DProgramFactory()
{
    RemoveAllProgramDirectories();
    m_kVertexShaders.RemoveAll();
    m_kPixelShaders.RemoveAll();
    if (ms_pkFactory == this)
    {
        ms_pkFactory = nullptr;
    }
}

bool NiD3DProgramFactory::Convert(const char* directory, char* converted)
{
    const size_t length = BoundedLength(directory, kMaxPath);
    if (length >= kMaxPath)
    {
        return false;
    }
    std::memcpy(converted, directory, length + 1);
    std::replace(converted, converted + length, '/', '\\');
    return true;
}

void NiD3DProgramFactory::AddProgramDirectory(const char* directory)
{
    if (directory == nullptr || directory[0] == '\0')
    {
        return;
    }
    char converted[kMaxPath];
    if (!Convert(directory, converted))
    {
        NiShaderFactory::ReportError(1, true, "Invalid or no shader program directory\n");
        return;
    }
    for (const char* existing : m_kDirectories)
    {
        if (strcasecmp(existing, converted) == 0)
        {
            return;
        }
    }
    m_kDirectories.insert(m_kDirectories.begin(), NiStrdup(converted));
}

void NiD3DProgramFactory::RemoveProgramDirectory(const char* directory)
{
    char converted[kMaxPath];
    if (directory == nullptr || !Convert(directory, converted))
    {
        return;
    }
    for (auto it = m_kDirectories.begin(); it != m_kDirectories.end(); ++it)
    {
        if (strcasecmp(*it, converted) == 0)
        {
            NiFree(*it);
            m_kDirectories.erase(it);
            return;
        }
    }
}

void NiD3DProgramFactory::RemoveAllProgramDirectories()
{
    for (char* directory : m_kDirectories)
    {
        NiFree(directory);
    }
    m_kDirectories.clear();
}

const char* NiD3DProgramFactory::GetFirstProgramDirectory(void*& position) const
{
    position = nullptr;
    return GetNextProgramDirectory(position);
}

const char* NiD3DProgramFactory::GetNextProgramDirectory(void*& position) const
{
    // The position is one past the index handed out.
    const size_t index = reinterpret_cast<size_t>(position);
    if (index >= m_kDirectories.size())
    {
        position = nullptr;
        return nullptr;
    }
    position = reinterpret_cast<void*>(index + 1);
    return m_kDirectories[index];
}

bool NiD3DProgramFactory::ResolveProgramFileName(const char* name, char* result)
{
    if (name == nullptr || result == nullptr || name[0] == '\0' || BoundedLength(name, kMaxPath) >= kMaxPath)
    {
        return false;
    }
    if (NiFile::Access(name, NiFile::READ_ONLY, false))
    {
        std::memcpy(result, name, std::strlen(name) + 1);
        return true;
    }
    NiD3DProgramFactory* factory = ms_pkFactory;
    if (factory == nullptr)
    {
        NiShaderFactory::ReportError(1, false, "No valid shader program factory\n");
        return false;
    }
    const NiFilename split(name);
    for (const char* directory : factory->m_kDirectories)
    {
        if (directory == nullptr)
        {
            break;
        }
        if (directory[0] == '\0')
        {
            NiShaderFactory::ReportError(1, false, "Invalid or no shader program directory\n");
            continue;
        }
        const char last = directory[std::strlen(directory) - 1];
        const char* format = (last == '/' || last == '\\') ? "%s%s%s" : "%s\\%s%s";
        const int written =
            std::snprintf(result, kMaxPath, format, directory, split.GetFilename(), split.GetExt());
        // A candidate that does not fit the buffer is not a file anyone can open.
        if (written >= 0 && static_cast<uint32_t>(written) < kMaxPath &&
            NiFile::Access(result, NiFile::READ_ONLY, false))
        {
            return true;
        }
        NiShaderFactory::ReportError(1, true, "Shader program file not found %s in directory %s\n", name,
                                     directory);
    }
    return false;
}

bool NiD3DProgramFactory::RegisterProgramCreator(const char* extension, NiD3DShaderProgramCreator* creator)
{
    if (extension == nullptr || creator == nullptr || std::strchr(extension, '.') != nullptr)
    {
        return false;
    }
    const size_t length = BoundedLength(extension, kMaxExtension);
    if (length == 0 || length >= kMaxExtension)
    {
        return false;
    }
    char key[kMaxExtension];
    for (size_t i = 0; i < length; ++i)
    {
        key[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(extension[i])));
    }
    key[length] = '\0';
    if (ms_pkCreators == nullptr)
    {
        ms_pkCreators = new NiTStringMap<NiD3DShaderProgramCreator*>(kCreatorBuckets);
    }
    // The map keeps the caller's key pointer: it owns a copy, freed when the entry goes.
    NiTMapIterator position = ms_pkCreators->GetFirstPos();
    while (position != nullptr)
    {
        const char* existing = nullptr;
        NiD3DShaderProgramCreator* value = nullptr;
        ms_pkCreators->GetNext(position, existing, value);
        if (std::strcmp(existing, key) == 0)
        {
            ms_pkCreators->SetAt(existing, creator);
            return true;
        }
    }
    ms_pkCreators->SetAt(NiStrdup(key), creator);
    return true;
}

void NiD3DProgramFactory::UnregisterProgramCreator(NiD3DShaderProgramCreator* creator)
{
    if (ms_pkCreators == nullptr)
    {
        return;
    }
    std::vector<const char*> keys;
    NiTMapIterator position = ms_pkCreators->GetFirstPos();
    while (position != nullptr)
    {
        const char* key = nullptr;
        NiD3DShaderProgramCreator* value = nullptr;
        ms_pkCreators->GetNext(position, key, value);
        if (value == creator)
        {
            keys.push_back(key);
        }
    }
    for (const char* key : keys)
    {
        ms_pkCreators->RemoveAt(key);
        NiFree(const_cast<char*>(key));
    }
    if (ms_pkCreators->IsEmpty())
    {
        delete ms_pkCreators;
        ms_pkCreators = nullptr;
    }
}

NiD3DShaderProgramCreator* NiD3DProgramFactory::GetProgramCreator(const char* fileName)
{
    char key[kMaxExtension];
    if (ms_pkCreators == nullptr || !CreatorKey(fileName, key))
    {
        return nullptr;
    }
    NiD3DShaderProgramCreator* creator = nullptr;
    return ms_pkCreators->GetAt(key, creator) ? creator : nullptr;
}

NiD3DVertexShader* NiD3DProgramFactory::CreateVertexShaderFromFile(
    const char* programName, const char* fileName, const char* entryPoint, const char* shaderTarget,
    plat::d3d9::VertexDeclaration* declaration, uint32_t usage, bool softwareVP, bool recoverable)
{
    NiD3DProgramFactory* factory = ms_pkFactory;
    if (factory == nullptr || fileName == nullptr || fileName[0] == '\0')
    {
        return nullptr;
    }
    // Program files are named by data: a name no path buffer holds is refused.
    if (BoundedLength(fileName, kMaxPath) >= kMaxPath)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader file name\n");
        return nullptr;
    }
    if (NiD3DVertexShader* cached = factory->FindVertexShader(programName))
    {
        return cached;
    }
    NiD3DShaderProgramCreator* creator = GetProgramCreator(fileName);
    if (creator == nullptr)
    {
        return nullptr;
    }
    NiD3DVertexShader* program = creator->CreateVertexShaderFromFile(
        fileName, programName, entryPoint, shaderTarget, declaration, usage, softwareVP, recoverable);
    if (program != nullptr && program->GetName() != nullptr)
    {
        factory->m_kVertexShaders.SetAt(program->GetName(), program);
    }
    return program;
}

NiD3DVertexShader* NiD3DProgramFactory::CreateVertexShaderFromBuffer(const char* programName,
                                                                     const void* text, uint32_t size,
                                                                     const char* creatorName,
                                                                     const char* shaderTarget)
{
    NiD3DProgramFactory* factory = ms_pkFactory;
    if (factory == nullptr || text == nullptr || size == 0)
    {
        return nullptr;
    }
    if (NiD3DVertexShader* cached = factory->FindVertexShader(programName))
    {
        return cached;
    }
    NiD3DShaderProgramCreator* creator = GetProgramCreator(creatorName);
    if (creator == nullptr)
    {
        return nullptr;
    }
    NiD3DVertexShader* program = creator->CreateVertexShaderFromBuffer(text, size, programName, "Main",
                                                                       shaderTarget, nullptr, 0, false, true);
    if (program != nullptr && program->GetName() != nullptr)
    {
        factory->m_kVertexShaders.SetAt(program->GetName(), program);
    }
    return program;
}

NiD3DPixelShader* NiD3DProgramFactory::CreatePixelShaderFromFile(const char* programName,
                                                                 const char* fileName, const char* entryPoint,
                                                                 const char* shaderTarget, bool recoverable)
{
    NiD3DProgramFactory* factory = ms_pkFactory;
    if (factory == nullptr || fileName == nullptr || fileName[0] == '\0')
    {
        return nullptr;
    }
    // Program files are named by data: a name no path buffer holds is refused.
    if (BoundedLength(fileName, kMaxPath) >= kMaxPath)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader file name\n");
        return nullptr;
    }
    if (NiD3DPixelShader* cached = factory->FindPixelShader(programName))
    {
        return cached;
    }
    NiD3DShaderProgramCreator* creator = GetProgramCreator(fileName);
    if (creator == nullptr)
    {
        return nullptr;
    }
    NiD3DPixelShader* program =
        creator->CreatePixelShaderFromFile(fileName, programName, entryPoint, shaderTarget, recoverable);
    if (program != nullptr && program->GetName() != nullptr)
    {
        factory->m_kPixelShaders.SetAt(program->GetName(), program);
    }
    return program;
}

NiD3DPixelShader* NiD3DProgramFactory::CreatePixelShaderFromBuffer(const char* programName, const void* text,
                                                                   uint32_t size, const char* creatorName,
                                                                   const char* shaderTarget)
{
    NiD3DProgramFactory* factory = ms_pkFactory;
    if (factory == nullptr || text == nullptr || size == 0)
    {
        return nullptr;
    }
    if (NiD3DPixelShader* cached = factory->FindPixelShader(programName))
    {
        return cached;
    }
    NiD3DShaderProgramCreator* creator = GetProgramCreator(creatorName);
    if (creator == nullptr)
    {
        return nullptr;
    }
    NiD3DPixelShader* program =
        creator->CreatePixelShaderFromBuffer(text, size, programName, "Main", shaderTarget, true);
    if (program != nullptr && program->GetName() != nullptr)
    {
        factory->m_kPixelShaders.SetAt(program->GetName(), program);
    }
    return program;
}

bool NiD3DProgramFactory::RecreateVertexShader(NiD3DVertexShader* program)
{
    if (ms_pkFactory == nullptr || program == nullptr)
    {
        return false;
    }
    if (program->GetShaderHandle() != nullptr)
    {
        return true;
    }
    NiD3DShaderProgramCreator* creator = program->GetCreator();
    return creator != nullptr && creator->RecreateVertexShader(program);
}

bool NiD3DProgramFactory::RecreatePixelShader(NiD3DPixelShader* program)
{
    if (ms_pkFactory == nullptr || program == nullptr)
    {
        return false;
    }
    if (program->GetShaderHandle() != nullptr)
    {
        return true;
    }
    NiD3DShaderProgramCreator* creator = program->GetCreator();
    return creator != nullptr && creator->RecreatePixelShader(program);
}

void NiD3DProgramFactory::InsertVertexShader(NiD3DVertexShader* program)
{
    if (program != nullptr && program->GetName() != nullptr)
    {
        m_kVertexShaders.SetAt(program->GetName(), program);
    }
}

void NiD3DProgramFactory::InsertPixelShader(NiD3DPixelShader* program)
{
    if (program != nullptr && program->GetName() != nullptr)
    {
        m_kPixelShaders.SetAt(program->GetName(), program);
    }
}

NiD3DVertexShader* NiD3DProgramFactory::FindVertexShader(const char* programName) const
{
    NiD3DVertexShader* program = nullptr;
    return programName != nullptr && m_kVertexShaders.GetAt(programName, program) ? program : nullptr;
}

NiD3DPixelShader* NiD3DProgramFactory::FindPixelShader(const char* programName) const
{
    NiD3DPixelShader* program = nullptr;
    return programName != nullptr && m_kPixelShaders.GetAt(programName, program) ? program : nullptr;
}

void NiD3DProgramFactory::ReleaseVertexShader(NiD3DVertexShader* program)
{
    // Only the program itself leaves: another of the same name stays.
    if (program != nullptr && FindVertexShader(program->GetName()) == program)
    {
        m_kVertexShaders.RemoveAt(program->GetName());
    }
}

void NiD3DProgramFactory::ReleasePixelShader(NiD3DPixelShader* program)
{
    if (program != nullptr && FindPixelShader(program->GetName()) == program)
    {
        m_kPixelShaders.RemoveAt(program->GetName());
    }
}

void NiD3DProgramFactory::ReleaseVertexShader(const char* programName)
{
    if (programName != nullptr)
    {
        m_kVertexShaders.RemoveAt(programName);
    }
}

void NiD3DProgramFactory::ReleasePixelShader(const char* programName)
{
    if (programName != nullptr)
    {
        m_kPixelShaders.RemoveAt(programName);
    }
}

NiDX9Renderer* NiD3DProgramFactory::GetRenderer()
{
    return NiD3DShaderProgram::GetRenderer();
}
