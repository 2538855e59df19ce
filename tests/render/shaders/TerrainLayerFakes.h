// Layer sets and layers for the terrain shaders' tests: plain values behind the two interfaces.
#pragma once

#include "render/shaderlib/CorvelShaderLibrary.h"

#include <memory>
#include <vector>

namespace studioterraintest
{

struct FakeTerrainLayer final : TerrainLayer_ShaderInterface
{
    bool enabled = true;
    NiTexture* diffuse = nullptr;
    NiTexture* specular = nullptr;
    NiTexture* mask = nullptr;
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    float rotation = 0.0f;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
    bool wrapped = true;
    uint32_t tiles = 1;
    float tint[3] = {0.0f, 0.0f, 0.0f};
    bool hasSpecular = false;
    float shininess = 0.0f;
    int32_t maskUsage = 0;
    int32_t windowSize = 255;

    bool IsEnabled() const override { return enabled; }
    NiTexture* GetDiffuseTexture() const override { return diffuse; }
    NiTexture* GetSpecularTexture() const override { return specular; }
    NiTexture* GetMaskTexture() const override { return mask; }
    float GetOffsetU() const override { return offsetU; }
    float GetOffsetV() const override { return offsetV; }
    float GetRotation() const override { return rotation; }
    float GetScaleU() const override { return scaleU; }
    float GetScaleV() const override { return scaleV; }
    bool IsWrapped() const override { return wrapped; }
    uint32_t GetTileCount() const override { return tiles; }
    void GetSpecularTint(float (&rgb)[3]) const override
    {
        rgb[0] = tint[0];
        rgb[1] = tint[1];
        rgb[2] = tint[2];
    }
    bool HasSpecular() const override { return hasSpecular; }
    float GetShininess() const override { return shininess; }
    int32_t GetMaskUsage() const override { return maskUsage; }
    int32_t GetWindowSize() const override { return windowSize; }
};

// Counts its destructions into the given counter, when there is one.
struct FakeTerrainLayerSet final : TerrainLayerSet_ShaderInterface
{
    explicit FakeTerrainLayerSet(int32_t count, int* destroyed = nullptr) : m_destroyed(destroyed)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            layers.push_back(std::make_unique<FakeTerrainLayer>());
        }
    }
    ~FakeTerrainLayerSet() override
    {
        if (m_destroyed != nullptr)
        {
            ++*m_destroyed;
        }
    }

    int32_t GetLayerCount() const override { return static_cast<int32_t>(layers.size()); }
    TerrainLayer_ShaderInterface* GetLayer(int32_t index) const override
    {
        return index >= 0 && index < GetLayerCount() ? layers[static_cast<size_t>(index)].get() : nullptr;
    }
    int32_t GetPatchX() const override { return patchX; }
    int32_t GetPatchY() const override { return patchY; }
    bool IsLit() const override { return lit; }
    NiTexture* GetAreaOverlayTexture() const override { return overlay; }

    FakeTerrainLayer& At(int32_t index) { return *layers[static_cast<size_t>(index)]; }

    std::vector<std::unique_ptr<FakeTerrainLayer>> layers;
    int32_t patchX = 0;
    int32_t patchY = 0;
    bool lit = false;
    NiTexture* overlay = nullptr;

private:
    int* m_destroyed;
};

} // namespace studioterraintest
