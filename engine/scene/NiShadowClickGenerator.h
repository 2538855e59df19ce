// Turns the shadow manager's active shadow generators into the frame's render clicks. This base
// keeps the screen-filling clicks that shadow techniques post-process their maps with, reused
// in the same order every frame; a derived class decides which generators are active and how
// each light type's shadow cameras are placed.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiTPointerList.h"
#include "engine/core/NiViewRenderClick.h"

#include <cstdint>
#include <vector>

class NiMaterial;
class NiRenderTargetGroup;
class NiTexture;

class NiShadowClickGenerator : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;

    using GeneratorList = NiTPointerList<NiShadowGeneratorPtr>;

    explicit NiShadowClickGenerator(const NiFixedString& name);
    ~NiShadowClickGenerator() override;

    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    // Appends the frame's shadow clicks (and their post-process clicks) to the manager's list.
    virtual bool GenerateRenderClicks(const GeneratorList& activeGenerators) = 0;
    // Chooses which generators are active this frame.
    virtual bool ReorganizeActiveShadowGenerators(const GeneratorList& activeGenerators,
                                                  const GeneratorList& allGenerators) = 0;
    // Install the map callbacks in a generator of that light type.
    virtual bool PrepareSpotLightShadowGenerator(NiShadowGenerator* generator) = 0;
    virtual bool PreparePointLightShadowGenerator(NiShadowGenerator* generator) = 0;
    virtual bool PrepareDirectionalLightShadowGenerator(NiShadowGenerator* generator) = 0;

    // A click that draws the texture over the whole target group with the material: the next of
    // this frame's screen-filling clicks, made when the frame needs more than before.
    NiViewRenderClick* GetScreenFillingClick(NiTexture* texture, NiRenderTargetGroup* group,
                                             NiMaterial* material);
    // Drops every screen-filling click's target group and starts the next frame's reuse.
    void ReleaseScreenFillingClicks();
    uint32_t GetScreenFillingClickCount() const
    {
        return static_cast<uint32_t>(m_kScreenFillingClicks.size());
    }

    const NiFixedString& GetName() const { return m_kName; }

protected:
    // Starts a frame: the screen-filling clicks are reused from the first.
    void ResetScreenFillingClicks() { m_uiNextScreenFillingClick = 0; }

    std::vector<NiViewRenderClickPtr> m_kScreenFillingClicks;
    uint32_t m_uiNextScreenFillingClick = 0;
    NiFixedString m_kName;
};

NiSmartPointer(NiShadowClickGenerator);
