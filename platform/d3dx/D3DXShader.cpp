// D3DX shader entry points over the HLSL translator and MojoShader's assembler. A compiled
// program's constant table is built from its blob, so a table asked for later from the code
// (say, read back from a cache) is the same table.
#include "platform/d3dx/D3DXShader.h"

#include "platform/d3dx/HlslTranslator.h"
#include "platform/system/RegularFile.h"

#include <mojoshader.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace plat::d3dx
{

struct ConstantEntry
{
    ConstantDesc desc;
    std::string name;
};

namespace
{

class MemoryBuffer : public Buffer
{
public:
    explicit MemoryBuffer(size_t size) : m_bytes(size, 0) {}

    void* GetBufferPointer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    uint32_t GetBufferSize() const override { return static_cast<uint32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

Buffer* MakeBuffer(const void* data, size_t size)
{
    auto* buffer = new (std::nothrow) MemoryBuffer(size);
    if (buffer != nullptr && size > 0)
    {
        std::memcpy(buffer->GetBufferPointer(), data, size);
    }
    return buffer;
}

void SetErrors(Buffer** errors, const std::string& text)
{
    if (errors != nullptr)
    {
        // Text with its terminating zero, as callers print the buffer as a string.
        *errors = text.empty() ? nullptr : MakeBuffer(text.c_str(), text.size() + 1);
    }
}

class Table : public ConstantTable
{
public:
    explicit Table(std::vector<std::unique_ptr<ConstantEntry>> entries, uint32_t version)
        : m_entries(std::move(entries)), m_version(version)
    {
        for (const auto& entry : m_entries)
        {
            entry->desc.name = entry->name.c_str();
        }
    }

    Result GetDesc(ConstantTableDesc& desc) const override
    {
        desc.creator = "qm d3dx substitute";
        desc.version = m_version;
        desc.constants = static_cast<uint32_t>(m_entries.size());
        return kOk;
    }
    ConstantHandle GetConstant(ConstantHandle parent, uint32_t index) const override
    {
        if (parent != nullptr || index >= m_entries.size())
        {
            return nullptr;
        }
        return m_entries[index].get();
    }
    ConstantHandle GetConstantByName(ConstantHandle parent, const char* name) const override
    {
        if (parent != nullptr || name == nullptr)
        {
            return nullptr;
        }
        for (const auto& entry : m_entries)
        {
            if (entry->name == name)
            {
                return entry.get();
            }
        }
        return nullptr;
    }
    Result GetConstantDesc(ConstantHandle constant, ConstantDesc* descs, uint32_t* count) const override
    {
        if (constant == nullptr || count == nullptr || !Owns(constant))
        {
            return kErrorInvalidCall;
        }
        if (descs != nullptr && *count > 0)
        {
            descs[0] = constant->desc;
            *count = 1;
        }
        else
        {
            *count = 1;
        }
        return kOk;
    }

private:
    bool Owns(ConstantHandle constant) const
    {
        for (const auto& entry : m_entries)
        {
            if (entry.get() == constant)
            {
                return true;
            }
        }
        return false;
    }

    std::vector<std::unique_ptr<ConstantEntry>> m_entries;
    uint32_t m_version;
};

ConstantTable* MakeTable(const ShaderBlob& blob)
{
    std::vector<std::unique_ptr<ConstantEntry>> entries;
    for (const BlobConstant& constant : blob.constants)
    {
        auto entry = std::make_unique<ConstantEntry>();
        entry->name = constant.name;
        ConstantDesc& desc = entry->desc;
        desc.registerSet = constant.registerSet;
        desc.registerIndex = constant.registerIndex;
        desc.registerCount = constant.registerCount;
        desc.parameterClass = constant.parameterClass;
        desc.type = constant.type;
        desc.rows = constant.rows;
        desc.columns = constant.columns;
        desc.elements = constant.elements;
        desc.structMembers = constant.structMembers;
        desc.bytes = constant.bytes;
        entries.push_back(std::move(entry));
    }
    return new (std::nothrow) Table(std::move(entries), GetShaderVersionToken(blob.profile));
}

// Shader sources and their includes: regular files only, since a device or FIFO would be read for
// ever, and no larger than any source is.
bool ReadWholeFile(const char* path, std::string& text)
{
    constexpr size_t kMaxSourceBytes = size_t{16} << 20;
    return ReadRegularFile(path, kMaxSourceBytes, text);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Serves includes through the caller's handler, keeping every opened file open until the compile
// is over (a nested file's parent is the data of the file that includes it).
class IncludeSession
{
public:
    IncludeSession(Include* include, std::string folder) : m_include(include), m_folder(std::move(folder)) {}
    ~IncludeSession()
    {
        if (m_include != nullptr)
        {
            for (const void* data : m_opened)
            {
                m_include->Close(data);
            }
        }
    }
    IncludeSession(const IncludeSession&) = delete;
    IncludeSession& operator=(const IncludeSession&) = delete;

    HlslIncludeHandler Handler()
    {
        return [this](bool system, const std::string& name, const std::string& includer, std::string& text)
        { return Open(system, name, includer, text); };
    }

private:
    bool Open(bool system, const std::string& name, const std::string& includer, std::string& text)
    {
        if (m_include == nullptr)
        {
            // Without a handler only a compile from a file finds includes, beside that file.
            return !m_folder.empty() && ReadWholeFile((m_folder + name).c_str(), text);
        }
        const auto parent = m_data.find(includer);
        const void* data = nullptr;
        uint32_t bytes = 0;
        if (m_include->Open(system ? IncludeType::System : IncludeType::Local, name.c_str(),
                            parent != m_data.end() ? parent->second : nullptr, &data, &bytes) < 0)
        {
            return false;
        }
        m_opened.push_back(data);
        if (data == nullptr && bytes != 0)
        {
            return false;
        }
        text.assign(static_cast<const char*>(data), bytes);
        m_data[name] = data;
        return true;
    }

    Include* m_include;
    std::string m_folder;
    std::vector<const void*> m_opened;
    std::map<std::string, const void*> m_data;
};

Result Compile(std::string_view source, const std::string& sourceName, const std::string& folder,
               const Macro* defines, Include* include, const char* entryPoint, const char* profile,
               Buffer** code, Buffer** errors, ConstantTable** constants)
{
    if (code != nullptr)
    {
        *code = nullptr;
    }
    if (constants != nullptr)
    {
        *constants = nullptr;
    }
    if (errors != nullptr)
    {
        *errors = nullptr;
    }
    ShaderProfile parsedProfile{};
    if (profile == nullptr || !FindShaderProfile(profile, parsedProfile))
    {
        SetErrors(errors,
                  std::string("error: unknown profile \"") + (profile != nullptr ? profile : "") + "\"\n");
        return kErrorInvalidCall;
    }
    HlslSource hlsl;
    hlsl.text = source;
    hlsl.name = sourceName;
    hlsl.profile = parsedProfile;
    hlsl.entryPoint = entryPoint != nullptr && entryPoint[0] != '\0' ? entryPoint : "main";
    for (const Macro* macro = defines; macro != nullptr && macro->name != nullptr; ++macro)
    {
        hlsl.defines.push_back({macro->name, macro->definition != nullptr ? macro->definition : ""});
    }
    IncludeSession session(include, folder);
    hlsl.include = session.Handler();

    ShaderBlob blob;
    std::string messages;
    if (!TranslateHlsl(hlsl, blob, messages))
    {
        SetErrors(errors, messages);
        return kErrorFail;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!WriteShaderBlob(blob, bytes, &why))
    {
        SetErrors(errors, "error: " + why + "\n");
        return kErrorFail;
    }
    if (code != nullptr)
    {
        *code = MakeBuffer(bytes.data(), bytes.size());
        if (*code == nullptr)
        {
            return kErrorOutOfMemory;
        }
    }
    if (constants != nullptr)
    {
        *constants = MakeTable(blob);
        if (*constants == nullptr)
        {
            if (code != nullptr)
            {
                (*code)->Release();
                *code = nullptr;
            }
            return kErrorOutOfMemory;
        }
    }
    return kOk;
}

// MojoShader's include callbacks carry the caller's handler in the allocator data.
int IncludeOpen(MOJOSHADER_includeType type, const char* name, const char* parent, const char** data,
                unsigned int* bytes, MOJOSHADER_malloc, MOJOSHADER_free, void* context)
{
    auto* include = static_cast<Include*>(context);
    if (include == nullptr)
    {
        return 0;
    }
    const void* opened = nullptr;
    uint32_t size = 0;
    if (include->Open(type == MOJOSHADER_INCLUDETYPE_SYSTEM ? IncludeType::System : IncludeType::Local, name,
                      parent, &opened, &size) < 0)
    {
        return 0;
    }
    *data = static_cast<const char*>(opened);
    *bytes = size;
    return 1;
}

void IncludeClose(const char* data, MOJOSHADER_malloc, MOJOSHADER_free, void* context)
{
    auto* include = static_cast<Include*>(context);
    if (include != nullptr)
    {
        include->Close(data);
    }
}

void* MojoAllocate(int bytes, void*)
{
    // MojoShader asks for zero bytes at times and takes null as running out of memory.
    return bytes >= 0 ? ::operator new(std::max<size_t>(1, static_cast<size_t>(bytes)), std::nothrow)
                      : nullptr;
}

void MojoFree(void* pointer, void*)
{
    ::operator delete(pointer);
}

Result Assemble(std::string_view source, const std::string& name, const Macro* defines, Include* include,
                Buffer** code, Buffer** errors)
{
    if (code != nullptr)
    {
        *code = nullptr;
    }
    if (errors != nullptr)
    {
        *errors = nullptr;
    }
    std::vector<MOJOSHADER_preprocessorDefine> list;
    for (const Macro* macro = defines; macro != nullptr && macro->name != nullptr; ++macro)
    {
        list.push_back({macro->name, macro->definition != nullptr ? macro->definition : ""});
    }
    const MOJOSHADER_parseData* result = MOJOSHADER_assemble(
        name.c_str(), source.data(), static_cast<unsigned int>(source.size()), nullptr, 0, nullptr, 0,
        list.empty() ? nullptr : list.data(), static_cast<unsigned int>(list.size()), IncludeOpen,
        IncludeClose, MojoAllocate, MojoFree, include);
    if (result == nullptr)
    {
        SetErrors(errors, "error: out of memory\n");
        return kErrorOutOfMemory;
    }
    Result status = kOk;
    if (result->error_count > 0 || result->output == nullptr || result->output_len <= 0)
    {
        std::string text;
        for (int i = 0; i < result->error_count; ++i)
        {
            const MOJOSHADER_error& error = result->errors[i];
            text += (error.filename != nullptr ? error.filename : name.c_str());
            if (error.error_position >= 0)
            {
                text += "(" + std::to_string(error.error_position) + ")";
            }
            text += ": error: ";
            text += error.error != nullptr ? error.error : "assembly failed";
            text += "\n";
        }
        SetErrors(errors, text.empty() ? "error: assembly failed\n" : text);
        status = kErrorFail;
    }
    else if (code != nullptr)
    {
        *code = MakeBuffer(result->output, static_cast<size_t>(result->output_len));
        status = *code != nullptr ? kOk : kErrorOutOfMemory;
    }
    MOJOSHADER_freeParseData(result);
    return status;
}

// A table from the constant-table comment of Direct3D 9 bytecode, through MojoShader's parser.
Result TableFromBytecode(const void* code, uint32_t bytes, ConstantTable** constants)
{
    const MOJOSHADER_parseData* parsed =
        MOJOSHADER_parse(MOJOSHADER_PROFILE_BYTECODE, nullptr, static_cast<const unsigned char*>(code), bytes,
                         nullptr, 0, nullptr, 0, MojoAllocate, MojoFree, nullptr);
    if (parsed == nullptr)
    {
        return kErrorOutOfMemory;
    }
    if (parsed->error_count > 0)
    {
        MOJOSHADER_freeParseData(parsed);
        return kErrorInvalidCall;
    }
    std::vector<std::unique_ptr<ConstantEntry>> entries;
    for (int i = 0; i < parsed->symbol_count; ++i)
    {
        const MOJOSHADER_symbol& symbol = parsed->symbols[i];
        auto entry = std::make_unique<ConstantEntry>();
        entry->name = symbol.name != nullptr ? symbol.name : "";
        ConstantDesc& desc = entry->desc;
        desc.registerSet = static_cast<RegisterSet>(symbol.register_set);
        desc.registerIndex = symbol.register_index;
        desc.registerCount = symbol.register_count;
        desc.parameterClass = static_cast<ParameterClass>(symbol.info.parameter_class);
        desc.type = symbol.info.parameter_type <= MOJOSHADER_SYMTYPE_SAMPLERCUBE
                        ? static_cast<ParameterType>(symbol.info.parameter_type)
                        : ParameterType::Void;
        desc.rows = symbol.info.rows;
        desc.columns = symbol.info.columns;
        desc.elements = symbol.info.elements;
        desc.structMembers = symbol.info.member_count;
        desc.bytes = 4 * symbol.info.rows * symbol.info.columns * std::max(1u, symbol.info.elements);
        entries.push_back(std::move(entry));
    }
    uint32_t version = 0;
    std::memcpy(&version, code, sizeof(version));
    MOJOSHADER_freeParseData(parsed);
    *constants = new (std::nothrow) Table(std::move(entries), version);
    return *constants != nullptr ? kOk : kErrorOutOfMemory;
}

std::string_view SourceView(const char* source, uint32_t length)
{
    // Callers pass the length without the terminating zero; a zero that still comes along ends the
    // text, as the preprocessor would.
    std::string_view text(source, length);
    const size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

} // namespace

Result D3DXCreateBuffer(uint32_t size, Buffer** buffer)
{
    if (buffer == nullptr)
    {
        return kErrorInvalidCall;
    }
    *buffer = new (std::nothrow) MemoryBuffer(size);
    return *buffer != nullptr ? kOk : kErrorOutOfMemory;
}

Result D3DXCompileShader(const char* source, uint32_t length, const Macro* defines, Include* include,
                         const char* entryPoint, const char* profile, uint32_t, Buffer** code,
                         Buffer** errors, ConstantTable** constants)
{
    if (source == nullptr)
    {
        return kErrorInvalidCall;
    }
    return Compile(SourceView(source, length), "source", std::string(), defines, include, entryPoint, profile,
                   code, errors, constants);
}

Result D3DXCompileShaderFromFileA(const char* path, const Macro* defines, Include* include,
                                  const char* entryPoint, const char* profile, uint32_t, Buffer** code,
                                  Buffer** errors, ConstantTable** constants)
{
    std::string text;
    if (path == nullptr || !ReadWholeFile(path, text))
    {
        SetErrors(errors, std::string("error: cannot open \"") + (path != nullptr ? path : "") + "\"\n");
        return kErrorInvalidCall;
    }
    const std::string folder = FolderOf(path);
    // The folder makes "name" includes resolve beside the file; "./" keeps a bare name relative.
    return Compile(SourceView(text.data(), static_cast<uint32_t>(text.size())), path,
                   folder.empty() ? std::string("./") : folder, defines, include, entryPoint, profile, code,
                   errors, constants);
}

Result D3DXGetShaderConstantTable(const void* code, uint32_t bytes, ConstantTable** constants)
{
    if (constants == nullptr)
    {
        return kErrorInvalidCall;
    }
    *constants = nullptr;
    if (code == nullptr)
    {
        return kErrorInvalidCall;
    }
    if (IsDirect3DShaderBytecode(code, bytes))
    {
        return TableFromBytecode(code, bytes, constants);
    }
    ShaderBlob blob;
    if (!ReadShaderBlob(code, bytes, blob))
    {
        return kErrorInvalidCall;
    }
    *constants = MakeTable(blob);
    return *constants != nullptr ? kOk : kErrorOutOfMemory;
}

Result D3DXAssembleShader(const char* source, uint32_t length, const Macro* defines, Include* include,
                          uint32_t, Buffer** code, Buffer** errors)
{
    if (source == nullptr)
    {
        return kErrorInvalidCall;
    }
    return Assemble(SourceView(source, length), "source", defines, include, code, errors);
}

Result D3DXAssembleShaderFromFileA(const char* path, const Macro* defines, Include* include, uint32_t,
                                   Buffer** code, Buffer** errors)
{
    std::string text;
    if (path == nullptr || !ReadWholeFile(path, text))
    {
        SetErrors(errors, std::string("error: cannot open \"") + (path != nullptr ? path : "") + "\"\n");
        return kErrorInvalidCall;
    }
    return Assemble(SourceView(text.data(), static_cast<uint32_t>(text.size())), path, defines, include, code,
                    errors);
}

const char* D3DXGetVertexShaderProfile(d3d9::Device* device)
{
    d3d9::Caps caps;
    if (device == nullptr || device->GetDeviceCaps(caps) != kOk)
    {
        return nullptr;
    }
    const uint32_t version = caps.vertexShaderVersion & 0xFFFFu;
    if (version >= 0x0300)
    {
        return "vs_3_0";
    }
    if (version >= 0x0200)
    {
        // The 2.x extras: predication, 24-deep dynamic flow control and 13 temporaries.
        const bool extended = (caps.vs20Caps.caps & 0x1) != 0 &&
                              caps.vs20Caps.dynamicFlowControlDepth >= 24 && caps.vs20Caps.numTemps >= 13;
        return extended ? "vs_2_a" : "vs_2_0";
    }
    if (version >= 0x0101)
    {
        return "vs_1_1";
    }
    return nullptr;
}

const char* D3DXGetPixelShaderProfile(d3d9::Device* device)
{
    d3d9::Caps caps;
    if (device == nullptr || device->GetDeviceCaps(caps) != kOk)
    {
        return nullptr;
    }
    const uint32_t version = caps.pixelShaderVersion & 0xFFFFu;
    if (version >= 0x0300)
    {
        return "ps_3_0";
    }
    if (version >= 0x0200)
    {
        const d3d9::ShaderCaps& extra = caps.ps20Caps;
        if ((extra.caps & 0x1F) == 0x1F && extra.dynamicFlowControlDepth >= 24 && extra.numTemps >= 22)
        {
            return "ps_2_a";
        }
        if (extra.numTemps >= 32 && extra.numInstructionSlots >= 512)
        {
            return "ps_2_b";
        }
        return "ps_2_0";
    }
    switch (version)
    {
    case 0x0104:
        return "ps_1_4";
    case 0x0103:
        return "ps_1_3";
    case 0x0102:
        return "ps_1_2";
    case 0x0101:
        return "ps_1_1";
    default:
        return version > 0x0104 ? "ps_1_4" : nullptr;
    }
}

} // namespace plat::d3dx
