// One small scene for the renderer's end-to-end frame: a list shape, a strip shape, a skinned
// shape, particles, lines and an object without a usable shader under one node, seen by an
// orthographic camera; screen elements and a screen texture drawn over it in screen space.
#pragma once

#include "core/threads/Rand15.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiScreenTexture.h"
#include "engine/scene/NiShadeProperty.h"
#include "tests/engine/dx9/DrawTestScope.h"

#include <cstring>

namespace drawtest
{
// The scene lies in the plane x = 5, seen along +x with up +y and right +z: a point (5, y, z)
// lands at column (z + 2) / 4 and row (2 - y) / 4 of the frame.
struct DrawScene
{
    NiPointer<NiNode> m_spRoot;
    NiPointer<NiCamera> m_spCamera;
    SkinnedShape m_kSkinned;
    NiPointer<NiScreenElements> m_spElements;
    NiPointer<NiScreenTexture> m_spScreenTexture;
    NiPointer<NiSourceTexture> m_spTexture;

    static NiPoint3 At(float right, float up) { return NiPoint3(5.0f, up, right); }

    void Build(NiDX9Renderer* renderer)
    {
        NiMaterial* fixedFunction = renderer->GetDefaultShaderMaterial();
        m_spRoot = new NiNode;
        // The properties come down from the root: unlit, the vertex colours as emissive colour.
        auto* vertexColors = new NiVertexColorProperty;
        vertexColors->SetFlags(0x10);
        m_spRoot->AttachProperty(vertexColors);
        auto* smooth = new NiShadeProperty;
        smooth->SetFlags(1);
        m_spRoot->AttachProperty(smooth);

        // Upper left: a list square, red on top, green below.
        NiTriShape* square =
            Shape({At(-1.8f, 1.8f), At(-0.4f, 1.8f), At(-1.8f, 0.4f), At(-0.4f, 0.4f)},
                  {NiColorA(1, 0, 0, 1), NiColorA(1, 0, 0, 1), NiColorA(0, 1, 0, 1), NiColorA(0, 1, 0, 1)},
                  {0, 2, 1, 1, 2, 3});
        square->ApplyAndSetActiveMaterial(fixedFunction);
        m_spRoot->AttachChild(square);

        // Upper right: a yellow strip band.
        NiTriStrips* band = Strips({At(0.4f, 1.8f), At(0.4f, 1.2f), At(1.8f, 1.8f), At(1.8f, 1.2f)},
                                   Colors(4, NiColorA(1, 1, 0, 1)), {4}, {0, 1, 2, 3});
        band->ApplyAndSetActiveMaterial(fixedFunction);
        m_spRoot->AttachChild(band);

        // Lower left: a blue skinned square, its one bone moved down by 0.6.
        m_kSkinned = Skinned({At(-1.8f, -0.2f), At(-0.4f, -0.2f), At(-1.8f, -1.2f), At(-0.4f, -1.2f)},
                             {0, 2, 1, 1, 2, 3}, 1, {1});
        NiGeometryData* skinnedData = m_kSkinned.m_spShape->GetModelData();
        for (uint16_t v = 0; v < skinnedData->GetVertexCount(); ++v)
        {
            skinnedData->GetColors()[v] = NiColorA(0, 0, 1, 1);
        }
        m_kSkinned.m_kBones[0]->SetTranslate(NiPoint3(0.0f, -0.6f, 0.0f));
        m_kSkinned.m_spShape->ApplyAndSetActiveMaterial(fixedFunction);
        m_spRoot->AttachChild(m_kSkinned.m_spRoot);

        // Lower right: three white points of half size 0.2.
        NiParticles* points = Points(3, NiColorA(1, 1, 1, 1));
        auto* pointData = static_cast<NiParticlesData*>(points->GetModelData());
        for (uint16_t i = 0; i < 3; ++i)
        {
            pointData->GetVertices()[i] = At(0.6f + 0.5f * i, -0.6f);
            pointData->GetRadii()[i] = 0.2f;
        }
        points->ApplyAndSetActiveMaterial(fixedFunction);
        m_spRoot->AttachChild(points);

        // A cyan line across the middle, open at its end.
        NiLines* line = Lines({At(-1.9f, 0.0f), At(0.0f, 0.1f), At(1.9f, 0.0f)},
                              Colors(3, NiColorA(0, 1, 1, 1)), {1, 1, 0});
        line->ApplyAndSetActiveMaterial(fixedFunction);
        m_spRoot->AttachChild(line);

        // Lower middle: a small square without a usable shader (the default material has none).
        NiTriShape* broken = Shape({At(-0.2f, -1.5f), At(0.2f, -1.5f), At(-0.2f, -1.9f), At(0.2f, -1.9f)},
                                   Colors(4, NiColorA(0, 0, 0, 1)), {0, 2, 1, 1, 2, 3});
        m_spRoot->AttachChild(broken);

        m_spCamera = new NiCamera;
        m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        m_spRoot->AttachChild(m_spCamera);
        m_spRoot->UpdatePropertiesDownward(nullptr);
        m_spRoot->UpdateEffectsDownward(nullptr);
        m_spRoot->Update(0.0f);

        // Screen elements: a grey rectangle at the top middle.
        auto* elementsData = new NiScreenElementsData(true, 1, 1, 1);
        m_spElements = new NiScreenElements(elementsData);
        const int32_t handle = elementsData->Insert();
        elementsData->SetRectangle(handle, 0.4375f, 0.0625f, 0.125f, 0.25f);
        elementsData->SetTextures(handle, 0.0f, 0.0f, 1.0f, 1.0f);
        elementsData->SetColors(handle, NiColorA(0.5f, 0.5f, 0.5f, 1.0f));
        elementsData->UpdateBound();
        WithState(static_cast<NiScreenElements*>(m_spElements));
        m_spElements->ApplyAndSetActiveMaterial(fixedFunction);
        m_spElements->Update(0.0f);

        // A screen texture: a magenta 4 x 4 texture on a 10 x 10 pixel rectangle at (50, 26).
        NiPixelDataPtr pixels = new NiPixelData(4, 4, NiPixelFormat::BGRA32, 1, 1);
        for (uint32_t i = 0; i < 16; ++i)
        {
            const uint8_t magenta[4] = {0xFF, 0x00, 0xFF, 0xFF};
            std::memcpy(pixels->GetPixels() + 4 * i, magenta, 4);
        }
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
        m_spTexture = NiSourceTexture::Create(pixels, prefs);
        m_spScreenTexture = new NiScreenTexture(m_spTexture);
        m_spScreenTexture->AddScreenRect(26, 50, 10, 10, 0, 0, NiColorA(1, 1, 1, 1));
    }

    // One frame: the scene culled and drawn, then the screen-space objects. The number of scene
    // objects drawn, or -1 when the frame failed.
    int32_t Draw(NiDX9Renderer* renderer)
    {
        // The error shader's colour and shake are random: a fixed start keeps the frame repeatable.
        Rand15Seed(7);
        if (!renderer->BeginFrame() || !renderer->BeginUsingRenderTargetGroup(
                                           renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            return -1;
        }
        NiVisibleArray visible(16, 16);
        NiCullingProcess culler(&visible);
        const uint32_t drawn = NiDrawScene(m_spCamera, m_spRoot, culler);
        renderer->SetScreenSpaceCameraData();
        m_spElements->RenderImmediate(renderer);
        renderer->RenderScreenTexture(m_spScreenTexture);
        renderer->EndUsingRenderTargetGroup();
        return renderer->EndFrame() ? static_cast<int32_t>(drawn) : -1;
    }
};
} // namespace drawtest
