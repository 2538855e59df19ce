// Shared pieces of the shadow and cube-map tests: a renderer over the recording device that also
// records cube-map requests, the shadow casters' back-face switch and the material each shape
// is drawn with; a material that answers nothing; and a small triangle mesh.
#pragma once

#include "engine/core/NiGeometry.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiTriShape.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/TestRenderer.h"

#include <string>
#include <vector>

namespace shadowtest
{
class PlainMaterial : public NiMaterial
{
public:
    explicit PlainMaterial(const char* name) : NiMaterial(NiFixedString(name)) {}
    bool IsShaderCurrent(NiShader*, NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                         uint32_t) override
    {
        return true;
    }
    NiShader* GetCurrentShader(NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                               uint32_t) override
    {
        return nullptr;
    }
    void UnloadShaders() override {}
};

class ShadowRenderer : public TestRenderer
{
public:
    struct ShapeDraw
    {
        const NiGeometry* shape;
        const NiMaterial* material;
        uint32_t extraData;
    };

    bool CreateRenderedCubeMapRendererData(NiRenderedCubeMap* cubeMap) override
    {
        m_cubeMapRequests.push_back(cubeMap);
        return m_acceptCubeMaps;
    }
    void RemoveRenderedCubeMapData(NiRenderedCubeMap* cubeMap) override
    {
        m_cubeMapRemovals.push_back(cubeMap);
    }
    void SetShadowCasterBackfaces(bool backfaces) override { m_backfaceCalls.push_back(backfaces); }
    void RenderTriShape(NiTriShape* shape) override
    {
        const NiMaterialInstance* instance = shape->GetActiveMaterialInstance();
        m_shapeDraws.push_back(
            {shape, shape->GetActiveMaterial(), instance != nullptr ? instance->GetMaterialExtraData() : 0u});
        TestRenderer::RenderTriShape(shape);
    }

    bool m_acceptCubeMaps = true;
    std::vector<const NiRenderedCubeMap*> m_cubeMapRequests;
    std::vector<const NiRenderedCubeMap*> m_cubeMapRemovals;
    std::vector<bool> m_backfaceCalls;
    std::vector<ShapeDraw> m_shapeDraws;
};

// A unit square of two triangles.
inline NiTriShape* MakeSquare()
{
    return new NiTriShape(4, geomtest::EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0,
                          0, 2, geomtest::EngineArray(geomtest::SquareTriangles()));
}
} // namespace shadowtest
