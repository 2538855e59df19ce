// A fragment shader, constant map, declaration and renderer for material tests: the shader keeps
// a copy of the descriptor it was made for and records its passes, programs, blending, constant
// entries and samplers; each can be told to refuse what a test wants refused.
#pragma once

#include "engine/core/NiFragmentDescriptor.h"
#include "engine/core/NiGPUProgram.h"
#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderConstantMap.h"
#include "engine/core/NiShaderDeclaration.h"
#include "tests/support/TestRenderer.h"

#include <set>
#include <string>
#include <vector>

namespace materialtest
{
// Records every entry as one line: the kind, then the arguments that matter.
class RecordingShaderConstantMap : public NiShaderConstantMap
{
public:
    explicit RecordingShaderConstantMap(uint32_t programKind) : NiShaderConstantMap(programKind) {}

    uint32_t AddPredefinedEntry(const char* key, uint32_t extra, uint32_t, const char* variableName) override
    {
        return Record("predefined " + Text(key) + " " + std::to_string(extra) + " " + Text(variableName),
                      key);
    }
    uint32_t AddAttributeEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t, uint32_t,
                               const char* variableName, uint32_t dataSize, uint32_t, const void*,
                               bool) override
    {
        return Record("attribute " + Text(key) + " " + std::to_string(flags) + " " + std::to_string(extra) +
                          " " + Text(variableName) + " " + std::to_string(dataSize),
                      key);
    }
    uint32_t AddGlobalEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t, uint32_t,
                            const char* variableName, uint32_t dataSize, uint32_t, const void* data,
                            bool) override
    {
        return Record("global " + Text(key) + " " + std::to_string(flags) + " " + std::to_string(extra) +
                          " " + Text(variableName) + " " + std::to_string(dataSize) +
                          (data != nullptr ? " data" : " null"),
                      key);
    }
    uint32_t AddObjectEntry(const char* key, uint32_t, const char* variableName, uint32_t objectIndex,
                            uint32_t objectType) override
    {
        return Record("object " + Text(key) + " " + Text(variableName) + " " + std::to_string(objectIndex) +
                          " " + std::to_string(objectType),
                      key);
    }

    std::vector<std::string> m_entries;
    // Keys whose entries are refused (answered 48 and not recorded).
    std::set<std::string> m_refusedKeys;

private:
    static std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }
    uint32_t Record(const std::string& line, const char* key)
    {
        if (m_refusedKeys.count(Text(key)) != 0)
        {
            return kNotImplemented;
        }
        m_entries.push_back(line);
        return kOk;
    }
};

// A declaration of the asked size that also records each short-form entry as it was asked for
// ("register kind type stream"), before the declaration's own conversions.
class RecordingShaderDeclaration : public NiShaderDeclaration
{
public:
    RecordingShaderDeclaration(uint32_t entries, uint32_t streams) { AllocateStreams(entries, streams); }

    using NiShaderDeclaration::SetEntry;
    bool SetEntry(uint32_t entryIndex, int32_t kind, uint32_t type, uint32_t stream) override
    {
        m_requests.push_back(std::to_string(entryIndex) + " " + std::to_string(kind) + " " +
                             std::to_string(type) + " " + std::to_string(stream));
        return NiShaderDeclaration::SetEntry(entryIndex, kind, type, stream);
    }

    std::vector<std::string> m_requests;
};

class RecordingFragmentShader : public NiShader
{
public:
    struct Pass
    {
        NiGPUProgramPtr m_programs[3];
        NiShaderConstantMapPtr m_maps[2];
        std::vector<std::string> m_samplers;
        bool m_alphaOverride = false;
        std::string m_blend;
    };

    explicit RecordingFragmentShader(const NiFragmentDescriptor& descriptor) : m_instance(descriptor) {}

    const NiShaderInstanceDescriptor* GetShaderInstanceDesc() const override { return &m_instance; }
    bool SupportsGenericConfiguration() override { return m_generic; }
    bool Initialize() override
    {
        ++m_initializeCalls;
        return NiShader::Initialize();
    }
    NiShaderDeclaration* CreateShaderDeclaration(uint32_t entries, uint32_t streams) override
    {
        if (!m_makeDeclaration)
        {
            return nullptr;
        }
        m_spDeclaration = new RecordingShaderDeclaration(entries, streams);
        return m_spDeclaration;
    }
    bool AppendRenderPass(uint32_t& passIndex) override
    {
        ++m_appendCalls;
        if (m_refusedAppends.count(m_appendCalls - 1) != 0)
        {
            return false;
        }
        passIndex = static_cast<uint32_t>(m_passes.size());
        m_passes.emplace_back();
        return true;
    }
    bool SetAlphaOverride(uint32_t passIndex, bool alphaBlend, bool keepSource, uint32_t sourceBlend,
                          bool keepDestination, uint32_t destinationBlend) override
    {
        if (passIndex >= m_passes.size() || !m_acceptAlphaOverride)
        {
            return false;
        }
        Pass& pass = m_passes[passIndex];
        pass.m_alphaOverride = true;
        pass.m_blend = std::to_string(alphaBlend) + " " + std::to_string(keepSource) + " " +
                       std::to_string(sourceBlend) + " " + std::to_string(keepDestination) + " " +
                       std::to_string(destinationBlend);
        return true;
    }
    bool SetApplyPropertyState(bool apply) override
    {
        m_setsModelTransform = apply;
        return true;
    }
    bool SetGPUProgram(uint32_t passIndex, NiGPUProgram* program, uint32_t& programKind) override
    {
        if (passIndex >= m_passes.size() || programKind > 2 || !m_acceptPrograms)
        {
            return false;
        }
        m_passes[passIndex].m_programs[programKind] = program;
        return true;
    }
    NiShaderConstantMap* CreateShaderConstantMap(uint32_t passIndex, uint32_t programKind, uint32_t) override
    {
        if (passIndex >= m_passes.size() || programKind > 1 || !m_makeConstantMaps)
        {
            return nullptr;
        }
        NiShaderConstantMapPtr& map = m_passes[passIndex].m_maps[programKind];
        if (map == nullptr)
        {
            auto* recording = new RecordingShaderConstantMap(programKind);
            recording->m_refusedKeys = m_refusedKeys;
            map = recording;
        }
        return map;
    }
    bool AppendTextureSampler(uint32_t passIndex, uint32_t& stageIndex, const NiFixedString& samplerName,
                              const NiFixedString& sharedName, uint32_t objectIndex) override
    {
        if (passIndex >= m_passes.size())
        {
            return false;
        }
        std::vector<std::string>& samplers = m_passes[passIndex].m_samplers;
        const char* sampler = samplerName;
        const char* shared = sharedName;
        samplers.push_back(std::string(sampler != nullptr ? sampler : "") + " " +
                           std::string(shared != nullptr ? shared : "") + " " + std::to_string(objectIndex) +
                           " from " + std::to_string(static_cast<int32_t>(stageIndex)));
        stageIndex = static_cast<uint32_t>(samplers.size() - 1);
        return true;
    }

    RecordingShaderConstantMap* GetMap(uint32_t pass, uint32_t kind) const
    {
        return static_cast<RecordingShaderConstantMap*>(
            static_cast<NiShaderConstantMap*>(m_passes[pass].m_maps[kind]));
    }

    NiFragmentShaderInstanceDescriptor m_instance;
    std::vector<Pass> m_passes;
    NiPointer<RecordingShaderDeclaration> m_spDeclaration;
    bool m_setsModelTransform = false;
    uint32_t m_initializeCalls = 0;
    uint32_t m_appendCalls = 0;

    // What the shader refuses.
    bool m_generic = true;
    bool m_makeDeclaration = true;
    bool m_acceptAlphaOverride = true;
    bool m_acceptPrograms = true;
    bool m_makeConstantMaps = true;
    std::set<uint32_t> m_refusedAppends;
    std::set<std::string> m_refusedKeys;
};

// A recording renderer whose fragment shaders are recording shaders (each set up as `m_shaderSetup`
// says) and whose material program caches are the ones a test hands it.
class FragmentShaderRenderer : public TestRenderer
{
public:
    NiShader* CreateFragmentShader(void* description) override
    {
        ++m_createCalls;
        if (m_refuseShaders || description == nullptr)
        {
            return nullptr;
        }
        auto* shader = new RecordingFragmentShader(*static_cast<const NiFragmentDescriptor*>(description));
        shader->m_generic = m_shaderSetup.m_generic;
        shader->m_acceptAlphaOverride = m_shaderSetup.m_acceptAlphaOverride;
        shader->m_acceptPrograms = m_shaderSetup.m_acceptPrograms;
        shader->m_makeConstantMaps = m_shaderSetup.m_makeConstantMaps;
        shader->m_makeDeclaration = m_shaderSetup.m_makeDeclaration;
        shader->m_refusedAppends = m_shaderSetup.m_refusedAppends;
        shader->m_refusedKeys = m_shaderSetup.m_refusedKeys;
        return shader;
    }
    bool CreateMaterialGPUProgramCaches(const NiFixedString& materialName, uint32_t, uint32_t,
                                        NiGPUProgramCache*& vertexCache, NiGPUProgramCache*& pixelCache,
                                        const char* directory, bool autoSave, bool writeSources, bool load,
                                        bool locked) override
    {
        m_cacheMaterials.push_back(materialName.Exists() ? static_cast<const char*>(materialName) : "");
        m_cacheRequests.push_back(std::string(directory != nullptr ? directory : "(null)") + " " +
                                  std::to_string(autoSave) + std::to_string(writeSources) +
                                  std::to_string(load) + std::to_string(locked));
        vertexCache = m_spVertexCache;
        pixelCache = m_spPixelCache;
        return vertexCache != nullptr || pixelCache != nullptr;
    }
    using TestRenderer::CreateMaterialGPUProgramCaches;

    struct ShaderSetup
    {
        bool m_generic = true;
        bool m_acceptAlphaOverride = true;
        bool m_acceptPrograms = true;
        bool m_makeConstantMaps = true;
        bool m_makeDeclaration = true;
        std::set<uint32_t> m_refusedAppends;
        std::set<std::string> m_refusedKeys;
    };

    ShaderSetup m_shaderSetup;
    bool m_refuseShaders = false;
    uint32_t m_createCalls = 0;
    NiGPUProgramCachePtr m_spVertexCache;
    NiGPUProgramCachePtr m_spPixelCache;
    std::vector<std::string> m_cacheRequests;
    std::vector<std::string> m_cacheMaterials;
};
} // namespace materialtest
