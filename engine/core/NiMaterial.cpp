// The material registry (37 buckets keyed by the name handle, newest entries first) and the
// default working directory of material shader caches.
#include "engine/core/NiMaterial.h"

#include "engine/core/NiSingleShaderMaterial.h"

#include "engine/core/NiPath.h"

#include <cstdint>
#include <cstring>

const NiRTTI NiMaterial::ms_RTTI("NiMaterial", nullptr);

namespace
{
constexpr uint32_t kBucketCount = 37;
constexpr size_t kMaxPath = 260;

struct RegistryNode
{
    RegistryNode* m_next;
    const char* m_name; // the interned handle, kept alive by the material's own name
    NiMaterial* m_material;
};

RegistryNode* s_buckets[kBucketCount] = {};
char s_defaultWorkingDirectory[kMaxPath] = {};

uint32_t BucketOf(const char* handle)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) % kBucketCount);
}

RegistryNode* FindNode(const char* handle)
{
    for (RegistryNode* node = s_buckets[BucketOf(handle)]; node != nullptr; node = node->m_next)
    {
        if (node->m_name == handle)
        {
            return node;
        }
    }
    return nullptr;
}

// The next node after bucket index `bucket` (exclusive), or null.
RegistryNode* FirstNodeFrom(uint32_t bucket)
{
    for (uint32_t i = bucket; i < kBucketCount; ++i)
    {
        if (s_buckets[i] != nullptr)
        {
            return s_buckets[i];
        }
    }
    return nullptr;
}
} // namespace

NiMaterial::NiMaterial(const NiFixedString& name) : m_kName(name)
{
    const char* handle = m_kName;
    if (handle == nullptr)
    {
        return;
    }
    if (RegistryNode* node = FindNode(handle))
    {
        node->m_material = this;
        return;
    }
    const uint32_t bucket = BucketOf(handle);
    s_buckets[bucket] = new RegistryNode{s_buckets[bucket], handle, this};
}

bool NiMaterial::GetVertexInputSemantics(NiGeometry* /*geometry*/, uint32_t /*extraData*/,
                                         NiShaderDeclaration::SemanticDesc* semantics)
{
    semantics[0].m_uiUsageIndex = NiShaderDeclaration::kEndOfList;
    return false;
}

NiMaterial::~NiMaterial()
{
    const char* handle = m_kName;
    if (handle == nullptr)
    {
        return;
    }
    RegistryNode** link = &s_buckets[BucketOf(handle)];
    while (*link != nullptr)
    {
        if ((*link)->m_name == handle)
        {
            RegistryNode* node = *link;
            *link = node->m_next;
            delete node;
            return;
        }
        link = &(*link)->m_next;
    }
}

void NiMaterial::SetWorkingDirectory(const char* /*path*/) {}

NiMaterial* NiMaterial::GetMaterial(const NiFixedString& name)
{
    const char* handle = name;
    if (handle == nullptr)
    {
        return nullptr;
    }
    RegistryNode* node = FindNode(handle);
    return node != nullptr ? node->m_material : nullptr;
}

void* NiMaterial::GetFirstMaterial()
{
    return FirstNodeFrom(0);
}

NiMaterial* NiMaterial::GetNextMaterial(void*& position)
{
    auto* node = static_cast<RegistryNode*>(position);
    if (node == nullptr)
    {
        return nullptr;
    }
    position = node->m_next != nullptr ? node->m_next : FirstNodeFrom(BucketOf(node->m_name) + 1);
    return node->m_material;
}

void NiMaterial::UnloadShadersForAllMaterials()
{
    void* position = GetFirstMaterial();
    while (position != nullptr)
    {
        GetNextMaterial(position)->UnloadShaders();
    }
}

void NiMaterial::SetWorkingDirectoryForAllMaterials(const char* path)
{
    void* position = GetFirstMaterial();
    while (position != nullptr)
    {
        GetNextMaterial(position)->SetWorkingDirectory(path);
    }
}

void NiMaterial::SetDefaultWorkingDirectory(const char* path)
{
    s_defaultWorkingDirectory[0] = '\0';
    if (path == nullptr || std::strlen(path) >= kMaxPath)
    {
        return;
    }
    char buffer[kMaxPath];
    std::strcpy(buffer, path);
    NiPath::Standardize(buffer);
    const size_t length = std::strlen(buffer);
    const bool rooted = length >= 2 && buffer[0] == '\\';
    const bool drive = length >= 2 && buffer[1] == ':';
    if (!rooted && !drive && NiPath::ConvertToAbsolute(buffer, sizeof(buffer)) == 0)
    {
        return;
    }
    std::strcpy(s_defaultWorkingDirectory, buffer);
}

const char* NiMaterial::GetDefaultWorkingDirectory()
{
    return s_defaultWorkingDirectory[0] != '\0' ? s_defaultWorkingDirectory : nullptr;
}

void NiMaterial::ClearRegistry()
{
    for (RegistryNode*& bucket : s_buckets)
    {
        while (bucket != nullptr)
        {
            RegistryNode* node = bucket;
            bucket = node->m_next;
            delete node;
        }
    }
    s_defaultWorkingDirectory[0] = '\0';
}

namespace
{
NiStandardMaterialCreateFunction s_createStandardMaterial = nullptr;
NiStandardMaterialCachesFunction s_installStandardMaterialCaches = nullptr;
} // namespace

void NiSetStandardMaterialFactory(NiStandardMaterialCreateFunction create,
                                  NiStandardMaterialCachesFunction installProgramCaches)
{
    s_createStandardMaterial = create;
    s_installStandardMaterialCaches = installProgramCaches;
}

NiMaterial* NiCreateStandardMaterial()
{
    if (s_createStandardMaterial != nullptr)
    {
        if (NiMaterial* material = s_createStandardMaterial())
        {
            return material;
        }
    }
    // A process without the material framework still names its default material.
    return new NiSingleShaderMaterial(NiFixedString("NiStandardMaterial"));
}

bool NiInstallStandardMaterialProgramCaches(NiMaterial* material)
{
    return material != nullptr && s_installStandardMaterialCaches != nullptr &&
           s_installStandardMaterialCaches(material);
}
