// Effect scenes built from the engine's particle system and written through its scene stream.
#include "tools/datalib/EffectSceneWriter.h"

#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/animation/NiKeyData.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/particles/NiPSysAppearanceModifiers.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiPSysEmitterCtlr.h"
#include "engine/particles/NiPSysFieldModifiers.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "engine/particles/NiPSysSystemControllers.h"
#include "engine/particles/NiParticleLibrary.h"
#include "engine/particles/NiParticleSystem.h"

namespace
{
constexpr const char* kEmitterName = "Emitter";

// The running engine for one write: started here when nobody runs it, stopped again after.
class EngineForWrite
{
public:
    EngineForWrite() : m_started(!NiIsInitialized())
    {
        if (m_started)
        {
            NiAnimationLibrary::StaticSetup();
            NiParticleLibrary::StaticSetup();
            NiInit(nullptr);
        }
        // The emitter's on/off keys are made through the key tables, which a running engine
        // without the animation library has not filled.
        KeyOperationTable::InitKeyOperations();
    }
    ~EngineForWrite()
    {
        if (m_started)
        {
            NiShutdown();
        }
    }
    EngineForWrite(const EngineForWrite&) = delete;
    EngineForWrite& operator=(const EngineForWrite&) = delete;

private:
    bool m_started;
};

NiInterpolator* EmitterActivity(const EffectSceneRecipe& recipe)
{
    if (recipe.emitSeconds <= 0.0f)
    {
        return new NiBoolInterpolator(true);
    }
    const BoolKey onOff[2] = {{0.0f, 1}, {recipe.emitSeconds, 0}};
    NiAnimationKey* const keys = KeyOperationTable::GetCreateArray(KEY_BOOL, INTERP_STEP)(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        *reinterpret_cast<BoolKey*>(KeyAt(keys, i, sizeof(BoolKey))) = onOff[i];
    }
    NiBoolDataPtr data = new NiBoolData;
    data->ReplaceKeys(keys, 2, INTERP_STEP);
    return new NiBoolInterpolator(static_cast<NiBoolData*>(data));
}

std::vector<uint8_t> SaveScene(NiNode* root)
{
    NiStream stream;
    stream.InsertObject(root);
    char* buffer = nullptr;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
    if (stream.Save(buffer, size))
    {
        bytes.assign(buffer, buffer + size);
    }
    NiFree(buffer);
    return bytes;
}
} // namespace

std::vector<uint8_t> WriteEffectScene(const EffectSceneRecipe& recipe)
{
    const EngineForWrite engine;
    NiNodePtr root = new NiNode(0);
    root->SetName("EffectRoot");
    NiParticleSystemPtr system = new NiParticleSystem(recipe.capacity, true, false, false);
    system->SetName("Particles");
    root->AttachChild(system, true);

    const NiColorA color(recipe.red, recipe.green, recipe.blue, 1.0f);
    NiPSysEmitter* emitter = nullptr;
    if (recipe.boxWidth > 0.0f)
    {
        NiNode* const frame = new NiNode(0);
        frame->SetName("EmitterFrame");
        const auto column = [&recipe](int i)
        { return NiPoint3(recipe.boxAxes[i][0], recipe.boxAxes[i][1], recipe.boxAxes[i][2]); };
        frame->SetRotate(NiMatrix3(column(0), column(1), column(2)));
        frame->SetTranslate(NiPoint3(recipe.boxCentre[0], recipe.boxCentre[1], recipe.boxCentre[2]));
        root->AttachChild(frame, true);
        emitter = new NiPSysBoxEmitter(kEmitterName, frame, recipe.boxWidth, recipe.boxHeight,
                                       recipe.boxDepth, recipe.speed, recipe.speedVariation, 0.0f,
                                       recipe.spread, 0.0f, 6.2831853f, color, recipe.particleRadius,
                                       recipe.lifeSeconds, recipe.lifeSeconds * 0.25f, 0.0f);
    }
    else
    {
        emitter = new NiPSysSphereEmitter(kEmitterName, root, recipe.emitterRadius, recipe.speed,
                                          recipe.speedVariation, 0.0f, recipe.spread, 0.0f, 6.2831853f, color,
                                          recipe.particleRadius, recipe.lifeSeconds,
                                          recipe.lifeSeconds * 0.25f, 0.0f);
    }
    system->AddModifier(new NiPSysAgeDeathModifier("Age", false, nullptr));
    system->AddModifier(emitter);
    if (recipe.turbulence > 0.0f)
    {
        system->AddModifier(new NiPSysTurbulenceFieldModifier("Drift", root, recipe.turbulence, 0.0f, false,
                                                              0.0f, recipe.turbulenceFrequency));
    }
    system->AddModifier(
        new NiPSysGrowFadeModifier("GrowFade", recipe.lifeSeconds * 0.1f, 0, recipe.lifeSeconds * 0.4f, 0));
    system->AddModifier(new NiPSysPositionModifier("Position"));
    system->AddModifier(new NiPSysBoundUpdateModifier("Bound", 0));

    NiPointer<NiPSysEmitterCtlr> emission = new NiPSysEmitterCtlr(kEmitterName);
    emission->SetInterpolatorAt(new NiFloatInterpolator(recipe.birthRate),
                                NiPSysEmitterCtlr::kBirthRateIndex);
    emission->SetInterpolatorAt(EmitterActivity(recipe), NiPSysEmitterCtlr::kEmitterActiveIndex);
    emission->SetCycleType(recipe.loopSeconds > 0.0f ? NiTimeController::LOOP : NiTimeController::CLAMP);
    emission->SetBeginKeyTime(0.0f);
    emission->SetEndKeyTime(recipe.loopSeconds > 0.0f ? recipe.loopSeconds : 1000.0f);
    emission->SetTarget(system);
    NiPointer<NiPSysUpdateCtlr> update = new NiPSysUpdateCtlr;
    update->SetTarget(system);

    NiAlphaProperty* const alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_ONE);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_ONE);
    system->AttachProperty(alpha);
    NiVertexColorProperty* const colours = new NiVertexColorProperty;
    colours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    colours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    system->AttachProperty(colours);
    NiZBufferProperty* const depth = new NiZBufferProperty;
    depth->SetZBufferTest(recipe.depthTest);
    depth->SetZBufferWrite(false);
    system->AttachProperty(depth);
    return SaveScene(root);
}

std::vector<uint8_t> WriteEffectMesh(float size, uint32_t colour)
{
    const EngineForWrite engine;
    constexpr uint16_t kCorners = 4;
    constexpr uint16_t kFaces = 4;
    const float h = size * 0.5f;
    auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * kCorners));
    positions[0] = NiPoint3(h, h, h);
    positions[1] = NiPoint3(-h, -h, h);
    positions[2] = NiPoint3(-h, h, -h);
    positions[3] = NiPoint3(h, -h, -h);
    auto* colours = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * kCorners));
    const float r = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>(colour & 0xFF) / 255.0f;
    const float a = static_cast<float>(colour >> 24) / 255.0f;
    for (uint16_t i = 0; i < kCorners; ++i)
    {
        // Each corner a little darker, so that the faces tell apart.
        const float shade = 1.0f - 0.15f * static_cast<float>(i);
        colours[i] = NiColorA(r * shade, g * shade, b * shade, a);
    }
    auto* indices = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 3 * kFaces));
    const uint16_t faces[3 * kFaces] = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    for (uint16_t i = 0; i < 3 * kFaces; ++i)
    {
        indices[i] = faces[i];
    }
    NiNodePtr root = new NiNode(0);
    root->SetName("Debris");
    NiTriShapePtr shape =
        new NiTriShape(kCorners, positions, nullptr, colours, nullptr, 0, 0, kFaces, indices);
    shape->SetName("DebrisShape");
    NiVertexColorProperty* const vertexColours = new NiVertexColorProperty;
    vertexColours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    vertexColours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    shape->AttachProperty(vertexColours);
    root->AttachChild(shape, true);
    return SaveScene(root);
}
