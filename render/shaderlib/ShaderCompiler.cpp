// Reading sources with their directives, the permutation slot table, compiling on demand through
// the D3DX substitute and storing the compiled programs. The cache file is in
// ShaderCompilerCache.cpp.
#include "render/shaderlib/ShaderCompiler.h"

#include "core/text/StringCompare.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "render/shaderlib/ShaderFileSearch.h"
#include "render/shaderlib/ShaderProgramRecords.h"
#include "render/shaderlib/ShaderTargets.h"

#include <zlib.h>

#include <climits>
#include <cstring>

using shaderlib::EqualNoCase;

namespace
{

// Sizes the slot table grows through.
constexpr uint32_t kSlotTableSizes[] = {
    13,       23,       53,       97,        193,       389,       769,       1543,      3079,    6151,
    12289,    24593,    49157,    98317,     196613,    393241,    786433,    1572869,   3145739, 6291469,
    12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741};

constexpr uint64_t kMaxPermutations = 1ull << 63;

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Base-10 with an optional sign, leading digits only, clamped to 32 bits.
int32_t ParseNumber(std::string_view word)
{
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
    {
        negative = word[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < word.size() && IsDigit(word[i]); ++i)
    {
        value = value * 10 + (word[i] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
        {
            value = static_cast<int64_t>(INT32_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    if (value > INT32_MAX)
    {
        return INT32_MAX;
    }
    return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

std::vector<std::string_view> SplitWords(const char* text)
{
    std::vector<std::string_view> words;
    const char* p = text;
    while (*p != '\0')
    {
        while (*p == ' ')
        {
            ++p;
        }
        const char* start = p;
        while (*p != '\0' && *p != ' ')
        {
            ++p;
        }
        if (p != start)
        {
            words.emplace_back(start, static_cast<size_t>(p - start));
        }
    }
    return words;
}

bool SameFileName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i)
    {
        const char x = a[i] == '\\' ? '/' : AsciiLower(a[i]);
        const char y = b[i] == '\\' ? '/' : AsciiLower(b[i]);
        if (x != y)
        {
            return false;
        }
    }
    return true;
}

int32_t KindOf(plat::d3dx::RegisterSet set)
{
    switch (set)
    {
    case plat::d3dx::RegisterSet::Bool:
        return kShaderConstantBool;
    case plat::d3dx::RegisterSet::Int4:
        return kShaderConstantIntVector;
    case plat::d3dx::RegisterSet::Float4:
        return kShaderConstantFloatVector;
    case plat::d3dx::RegisterSet::Sampler:
        return kShaderConstantSampler;
    }
    return 0;
}

template <class T> void ReleaseObject(T*& object)
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

} // namespace

ShaderCompilerUser::~ShaderCompilerUser()
{
    if (m_compiler != nullptr)
    {
        m_compiler->DetachUser(*this);
    }
}

bool ShaderCompiler::FileManager::NoCase::operator()(std::string_view a, std::string_view b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
        const unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y)
        {
            return x < y;
        }
    }
    return a.size() < b.size();
}

plat::d3dx::Result ShaderCompiler::FileManager::Open(plat::d3dx::IncludeType, const char* name, const void*,
                                                     const void** data, uint32_t* bytes)
{
    if (name == nullptr || data == nullptr || bytes == nullptr)
    {
        return plat::d3dx::kErrorInvalidCall;
    }
    const std::vector<uint8_t>* contents = Find(name);
    if (contents == nullptr)
    {
        return plat::d3dx::kErrorFail;
    }
    *data = contents->data();
    *bytes = static_cast<uint32_t>(contents->size());
    return plat::d3dx::kOk;
}

plat::d3dx::Result ShaderCompiler::FileManager::Close(const void*)
{
    return plat::d3dx::kOk;
}

bool ShaderCompiler::FileManager::Store(const std::string& name, std::vector<uint8_t>&& contents)
{
    return m_files.emplace(name, std::move(contents)).second;
}

const std::vector<uint8_t>* ShaderCompiler::FileManager::Find(std::string_view name) const
{
    const auto found = m_files.find(name);
    return found != m_files.end() ? &found->second : nullptr;
}

uint32_t ShaderCompiler::ProgramRecord::GetIndex() const
{
    return shaderlib::ReadU32(bytes);
}

uint32_t ShaderCompiler::ProgramRecord::GetCodeSize() const
{
    return shaderlib::ReadU16(bytes + 4);
}

ShaderCompiler::ConstantEntry ShaderCompiler::ProgramRecord::GetConstant(uint32_t i) const
{
    const uint8_t* entry = bytes + 8 + 3 * i;
    return {entry[0], entry[1], entry[2]};
}

ShaderCompiler::ShaderCompiler(std::string sourcePath, ShaderFileSearch* files)
    : m_sourcePath(std::move(sourcePath)), m_files(files)
{
}

ShaderCompiler::~ShaderCompiler()
{
    ReleaseDeviceShaders();
    while (m_firstUser != nullptr)
    {
        DetachUser(*m_firstUser);
    }
}

void ShaderCompiler::Reset()
{
    ReleaseDeviceShaders();
    m_fileManager.Clear();
    m_parameters.clear();
    m_permutationCount = 1;
    m_targets.clear();
    m_targetKind = -1;
    m_skipInvalid = false;
    m_includeChain.clear();
    m_preprocessBytes = 0;
    m_slots.clear();
    m_usedSlots = 0;
    m_programs.clear();
    m_programHashes.clear();
    m_constants.clear();
    m_cacheBuffer = {};
    m_sourceHash = kNotLoaded;
    m_dirty = false;
}

bool ShaderCompiler::Preprocess(uint32_t depth, const std::string& path)
{
    if (depth == 0)
    {
        m_sourceHash = 0;
        m_includeChain.clear();
        m_preprocessBytes = 0;
    }
    // A file already being read would include itself without end.
    if (depth > kMaxIncludeDepth || path.empty())
    {
        return false;
    }
    for (const std::string& open : m_includeChain)
    {
        if (SameFileName(open, path))
        {
            return false;
        }
    }
    std::vector<uint8_t> bytes;
    if (m_files == nullptr || !m_files->ReadShaderInputFile(path, kMaxSourceBytes, bytes) ||
        bytes.size() > kMaxSourceBytes || bytes.size() > kMaxPreprocessBytes - m_preprocessBytes)
    {
        return false;
    }
    m_preprocessBytes += bytes.size();
    const size_t n = bytes.size();

    // An empty include leaves the running value alone: hashing "no data" gives 1 and would drop
    // everything read before it from the hash.
    if (n > 0)
    {
        m_sourceHash = static_cast<uint32_t>(adler32(m_sourceHash, bytes.data(), static_cast<uInt>(n)));
    }
    else if (depth == 0)
    {
        m_sourceHash = static_cast<uint32_t>(adler32(m_sourceHash, Z_NULL, 0));
    }

    std::vector<char> text(n + 1, '\0');
    for (size_t i = 0; i < n; ++i)
    {
        const char c = static_cast<char>(bytes[i]);
        text[i] = c == '\t' ? ' ' : (c == '\r' || c == '\n') ? '\0' : c;
    }
    m_fileManager.Store(depth == 0 ? std::string() : path, std::move(bytes));

    m_includeChain.push_back(path);
    bool ok = true;
    for (size_t pos = 0; ok && pos < n;)
    {
        const char* line = text.data() + pos;
        ok = ProcessLine(depth, line);
        pos += std::strlen(line) + 1;
    }
    m_includeChain.pop_back();
    return ok;
}

bool ShaderCompiler::ProcessLine(uint32_t depth, const char* line)
{
    while (*line == ' ')
    {
        ++line;
    }
    if (std::strncmp(line, "//#", 3) == 0)
    {
        return ApplyDirective(line + 3);
    }
    if (*line != '#')
    {
        return true;
    }
    ++line;
    while (*line == ' ')
    {
        ++line;
    }
    if (std::strncmp(line, "include", 7) != 0)
    {
        return true;
    }
    line += 7;
    while (*line == ' ')
    {
        ++line;
    }
    char close = 0;
    if (*line == '"')
    {
        close = '"';
    }
    else if (*line == '<')
    {
        close = '>';
    }
    else
    {
        return false;
    }
    const char* name = line + 1;
    const char* end = std::strchr(name, close);
    if (end == nullptr || end == name)
    {
        return false;
    }
    return Preprocess(depth + 1, std::string(name, static_cast<size_t>(end - name)));
}

bool ShaderCompiler::ApplyDirective(const char* text)
{
    const std::vector<std::string_view> words = SplitWords(text);
    if (words.empty())
    {
        return true;
    }
    if (EqualNoCase(words[0], "param"))
    {
        return DeclareParameter(words);
    }
    if (EqualNoCase(words[0], "target"))
    {
        AddTargets(words);
    }
    else if (EqualNoCase(words[0], "skip_invalid"))
    {
        m_skipInvalid = true;
    }
    return true;
}

bool ShaderCompiler::DeclareParameter(const std::vector<std::string_view>& words)
{
    if (words.size() < 2 || !IsLetter(words[1][0]))
    {
        return false;
    }
    int64_t numbers[3] = {};
    size_t count = 0;
    for (size_t i = 2; i < words.size() && count < 3; ++i)
    {
        const char first = words[i][0];
        if (!IsDigit(first) && first != '+' && first != '-')
        {
            break;
        }
        numbers[count++] = ParseNumber(words[i]);
    }
    int64_t min = 0;
    int64_t max = 1;
    int64_t defaultValue = 0;
    switch (count)
    {
    case 1:
        max = numbers[0] - 1;
        break;
    case 2:
        min = numbers[0];
        max = numbers[1];
        defaultValue = numbers[0];
        break;
    case 3:
        min = numbers[0];
        max = numbers[1];
        defaultValue = numbers[2];
        break;
    default:
        break;
    }
    if (!(min < max) || defaultValue < min || defaultValue > max)
    {
        return false;
    }
    // Keys must stay below 2^63, so that no key can be the empty slot's all-ones pattern.
    const uint64_t values = static_cast<uint64_t>(max - min) + 1;
    if (m_permutationCount > kMaxPermutations / values)
    {
        return false;
    }
    ShaderParameter parameter;
    parameter.owner = this;
    parameter.name = std::string(words[1]);
    parameter.min = static_cast<int32_t>(min);
    parameter.max = static_cast<int32_t>(max);
    parameter.defaultValue = static_cast<int32_t>(defaultValue);
    parameter.stride = m_permutationCount;
    m_parameters.push_back(std::move(parameter));
    m_permutationCount *= values;
    return true;
}

void ShaderCompiler::AddTargets(const std::vector<std::string_view>& words)
{
    for (size_t i = 1; i < words.size(); ++i)
    {
        const int32_t index = FindShaderTarget(words[i]);
        if (index < 0)
        {
            continue;
        }
        const int32_t kind = ShaderTargetTable[index].kind;
        if (m_targets.empty())
        {
            m_targetKind = kind;
        }
        else if (kind != m_targetKind)
        {
            continue;
        }
        m_targets.push_back(static_cast<uint32_t>(index));
    }
}

const ShaderParameter* ShaderCompiler::FindParameter(std::string_view name) const
{
    for (const ShaderParameter& parameter : m_parameters)
    {
        if (EqualNoCase(parameter.name, name))
        {
            return &parameter;
        }
    }
    return nullptr;
}

int32_t ShaderCompiler::FindSlot(uint64_t key) const
{
    const size_t n = m_slots.size();
    size_t i = static_cast<size_t>(key % n);
    for (size_t probes = 0; probes < n; ++probes)
    {
        if (m_slots[i].IsEmpty() || m_slots[i].key == key)
        {
            return static_cast<int32_t>(i);
        }
        i = i + 1 == n ? 0 : i + 1;
    }
    return -1;
}

bool ShaderCompiler::Rehash()
{
    const size_t n = m_slots.size();
    uint32_t size = 0;
    for (const uint32_t candidate : kSlotTableSizes)
    {
        if (candidate > n)
        {
            size = candidate;
            break;
        }
    }
    if (size == 0)
    {
        return false;
    }
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(size, Slot{});
    for (const Slot& slot : old)
    {
        if (slot.IsEmpty())
        {
            continue;
        }
        size_t i = static_cast<size_t>(slot.key % size);
        while (!m_slots[i].IsEmpty())
        {
            i = i + 1 == size ? 0 : i + 1;
        }
        m_slots[i] = slot;
    }
    return true;
}

int32_t ShaderCompiler::GetProgram(uint64_t key)
{
    if (!IsLoaded() || key >= m_permutationCount || m_slots.empty())
    {
        return -1;
    }
    int32_t slot = -1;
    for (;;)
    {
        slot = FindSlot(key);
        if (slot >= 0 && !m_slots[slot].IsEmpty())
        {
            return m_slots[slot].value;
        }
        const size_t n = m_slots.size();
        if (slot >= 0 && n - n / 4 - 1 > m_usedSlots)
        {
            break;
        }
        if (!Rehash())
        {
            return -1;
        }
    }
    ++m_usedSlots;
    m_slots[slot] = Slot{key, kSlotReserved};

    const std::vector<uint8_t>* source = m_fileManager.Find("");
    if (source == nullptr)
    {
        m_slots[slot].value = kSlotFailed;
        return -1;
    }

    // One macro per parameter, the last parameter first, with the value the key gives it.
    std::vector<std::string> definitions;
    definitions.reserve(m_parameters.size());
    std::vector<plat::d3dx::Macro> macros;
    macros.reserve(m_parameters.size() + 1);
    uint64_t remaining = key;
    for (size_t i = m_parameters.size(); i-- > 0;)
    {
        const ShaderParameter& parameter = m_parameters[i];
        const uint64_t digit = remaining / parameter.stride;
        remaining -= digit * parameter.stride;
        definitions.push_back(
            std::to_string(static_cast<int64_t>(parameter.min) + static_cast<int64_t>(digit)));
    }
    for (size_t i = m_parameters.size(), d = 0; i-- > 0; ++d)
    {
        macros.push_back({m_parameters[i].name.c_str(), definitions[d].c_str()});
    }
    macros.push_back({nullptr, nullptr});

    m_slots[slot].value = kSlotFailed;
    m_dirty = true;
    for (const uint32_t target : m_targets)
    {
        plat::d3dx::Buffer* code = nullptr;
        plat::d3dx::Buffer* errors = nullptr;
        plat::d3dx::ConstantTable* constants = nullptr;
        ++m_compileCount;
        const plat::d3dx::Result result = plat::d3dx::D3DXCompileShader(
            reinterpret_cast<const char*>(source->data()), static_cast<uint32_t>(source->size()),
            macros.data(), &m_fileManager, "main", ShaderTargetTable[target].profile, 0, &code, &errors,
            &constants);
        int32_t index = -1;
        if (result == plat::d3dx::kOk)
        {
            index = AddProgram(target, code, constants);
        }
        ReleaseObject(code);
        ReleaseObject(errors);
        ReleaseObject(constants);
        if (index != -1)
        {
            m_slots[slot].value = index;
            return index;
        }
    }
    return -1;
}

int32_t ShaderCompiler::AddProgram(uint32_t targetIndex, plat::d3dx::Buffer* code,
                                   plat::d3dx::ConstantTable* constants)
{
    if (targetIndex >= kShaderTargetCount || code == nullptr)
    {
        return -1;
    }
    const void* codeData = code->GetBufferPointer();
    const size_t codeSize = code->GetBufferSize();
    if (codeData == nullptr || codeSize == 0 || codeSize > kMaxCodeBytes)
    {
        return -1;
    }

    // Names are learnt on a copy so that a refused program leaves the table as it was.
    std::vector<ShaderConstantInfo> names = m_constants;
    bool namesChanged = false;
    bool namesAdded = false;
    std::vector<ConstantEntry> entries;
    if (constants != nullptr)
    {
        plat::d3dx::ConstantTableDesc desc;
        if (constants->GetDesc(desc) != plat::d3dx::kOk)
        {
            return -1;
        }
        for (uint32_t i = 0; i < desc.constants; ++i)
        {
            const plat::d3dx::ConstantHandle handle = constants->GetConstant(nullptr, i);
            if (handle == nullptr)
            {
                break;
            }
            uint32_t descriptions = 0;
            if (constants->GetConstantDesc(handle, nullptr, &descriptions) != plat::d3dx::kOk ||
                descriptions != 1)
            {
                continue;
            }
            plat::d3dx::ConstantDesc constant;
            if (constants->GetConstantDesc(handle, &constant, &descriptions) != plat::d3dx::kOk ||
                descriptions != 1)
            {
                continue;
            }
            const int32_t kind = KindOf(constant.registerSet);
            if (kind == 0)
            {
                continue;
            }
            if (constant.registerIndex > kMaxRegisterField || constant.registerCount > kMaxRegisterField ||
                entries.size() == kMaxProgramConstants)
            {
                return -1;
            }
            std::string_view name = constant.name != nullptr ? constant.name : "";
            if (!name.empty() && name.front() == '$')
            {
                name.remove_prefix(1);
            }
            size_t id = 0;
            while (id < names.size() && !(names[id].kind == kind && EqualNoCase(names[id].name, name)))
            {
                ++id;
            }
            if (id == names.size())
            {
                if (names.size() == kMaxConstantNames)
                {
                    return -1;
                }
                names.push_back({this, std::string(name), kind, constant.registerCount});
                namesChanged = namesAdded = true;
            }
            else if (constant.registerCount > names[id].registerCount)
            {
                names[id].registerCount = constant.registerCount;
                namesChanged = true;
            }
            entries.push_back({static_cast<uint8_t>(id), static_cast<uint8_t>(constant.registerIndex),
                               static_cast<uint8_t>(constant.registerCount)});
        }
    }

    std::vector<uint8_t> record;
    record.reserve(shaderlib::kRecordHeaderBytes + 3 * entries.size() + codeSize);
    shaderlib::PutU32(record, 0);
    shaderlib::PutU16(record, static_cast<uint32_t>(codeSize));
    record.push_back(static_cast<uint8_t>(entries.size()));
    record.push_back(static_cast<uint8_t>(targetIndex));
    for (const ConstantEntry& entry : entries)
    {
        record.push_back(entry.id);
        record.push_back(entry.firstRegister);
        record.push_back(entry.registerCount);
    }
    const auto* codeBytes = static_cast<const uint8_t*>(codeData);
    record.insert(record.end(), codeBytes, codeBytes + codeSize);
    if (!shaderlib::CheckProgramRecord(record.data(), record.size(), m_targetKind, names))
    {
        return -1;
    }
    const uint32_t hash = shaderlib::HashProgramRecord(record.data(), record.size());

    auto commitNames = [&]
    {
        if (!namesChanged)
        {
            return;
        }
        m_constants = std::move(names);
        if (namesAdded)
        {
            m_dirty = true;
        }
        NotifyUsers();
    };

    const auto same = m_programHashes.equal_range(hash);
    for (auto it = same.first; it != same.second; ++it)
    {
        const Program& program = m_programs[static_cast<size_t>(it->second)];
        if (program.size == record.size() &&
            std::memcmp(program.record + 4, record.data() + 4, record.size() - 4) == 0)
        {
            commitNames();
            return it->second;
        }
    }

    const auto index = static_cast<int32_t>(m_programs.size());
    shaderlib::SetU32(record.data(), static_cast<uint32_t>(index));
    Program program;
    program.owned = std::move(record);
    program.record = program.owned.data();
    program.size = program.owned.size();
    program.hash = hash;
    m_programs.push_back(std::move(program));
    m_programHashes.emplace(hash, index);
    commitNames();
    m_dirty = true;
    return index;
}

bool ShaderCompiler::IsProgramUsable(uint64_t key)
{
    const int32_t index = GetProgram(key);
    return index >= 0 && IsShaderTargetSupported(GetProgramRecord(index).GetTargetIndex());
}

ShaderCompiler::ProgramRecord ShaderCompiler::GetProgramRecord(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_programs.size())
    {
        return {};
    }
    const Program& program = m_programs[static_cast<size_t>(index)];
    return {program.record, program.size};
}

void ShaderCompiler::AttachUser(ShaderCompilerUser& user)
{
    if (user.m_compiler == this)
    {
        return;
    }
    if (user.m_compiler != nullptr)
    {
        user.m_compiler->DetachUser(user);
    }
    user.m_compiler = this;
    user.m_previous = nullptr;
    user.m_next = m_firstUser;
    if (m_firstUser != nullptr)
    {
        m_firstUser->m_previous = &user;
    }
    m_firstUser = &user;
}

void ShaderCompiler::DetachUser(ShaderCompilerUser& user)
{
    if (user.m_compiler != this)
    {
        return;
    }
    if (user.m_previous != nullptr)
    {
        user.m_previous->m_next = user.m_next;
    }
    else
    {
        m_firstUser = user.m_next;
    }
    if (user.m_next != nullptr)
    {
        user.m_next->m_previous = user.m_previous;
    }
    user.m_compiler = nullptr;
    user.m_previous = user.m_next = nullptr;
}

void ShaderCompiler::NotifyUsers()
{
    for (ShaderCompilerUser* user = m_firstUser; user != nullptr;)
    {
        ShaderCompilerUser* next = user->m_next;
        user->OnShaderCompilerChanged(*this);
        user = next;
    }
}

plat::d3d9::Unknown* ShaderCompiler::GetDeviceShader(int32_t index, plat::d3d9::Device* device, bool pixel)
{
    if (index < 0 || static_cast<size_t>(index) >= m_programs.size())
    {
        return nullptr;
    }
    Program& program = m_programs[static_cast<size_t>(index)];
    if (program.deviceShader != nullptr || device == nullptr)
    {
        return program.deviceShader;
    }
    const ProgramRecord record{program.record, program.size};
    const uint32_t codeSize = record.GetCodeSize();
    // Records sit at any byte offset; devices take code as aligned 32-bit words.
    std::vector<uint32_t> words((codeSize + 3) / 4, 0u);
    std::memcpy(words.data(), record.GetCode(), codeSize);
    const auto wordCount = static_cast<uint32_t>(words.size());
    if (pixel)
    {
        plat::d3d9::PixelShader* shader = nullptr;
        if (device->CreatePixelShader(words.data(), wordCount, &shader) == plat::d3d9::kOk)
        {
            program.deviceShader = shader;
        }
    }
    else
    {
        plat::d3d9::VertexShader* shader = nullptr;
        if (device->CreateVertexShader(words.data(), wordCount, &shader) == plat::d3d9::kOk)
        {
            program.deviceShader = shader;
        }
    }
    return program.deviceShader;
}

void ShaderCompiler::ReleaseDeviceShaders()
{
    for (Program& program : m_programs)
    {
        ReleaseObject(program.deviceShader);
    }
}
