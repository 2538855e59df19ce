// Fuzz target: scene files holding lines, particles, level-of-detail nodes, the switch, BSP, sort-adjust
// and billboard nodes, animation keys, interpolators and controllers, geometry morphers, bone levels of
// detail and particle systems, loaded from memory; every root scene has its animations started and is updated
// forward, back and forward again, then culled from a perspective and an orthographic camera; line segments
// are listed, particles removed, level mappings asked for, morphers blended as the geometry is drawn, every
// bone level applied, interpolators evaluated, particle systems and their controllers updated and emitted
// through, and the graph is saved back.
#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiBoneLODController.h"
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiGeomMorpherController.h"
#include "engine/animation/NiInterpolator.h"
#include "engine/animation/NiQuatTransform.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiLinesData.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiParticleSystem.h"
#include "engine/scene/NiLODNode.h"
#include "engine/scene/NiParticlesData.h"
#include "fuzz/SceneFileFuzz.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// Lists of objects reachable from the top level, up to a depth that no real scene reaches.
void Collect(NiObject* object, std::vector<NiObject*>& seen, int depth)
{
    if (object == nullptr || depth > 32 || seen.size() > 4096)
    {
        return;
    }
    seen.push_back(object);
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            Collect(node->GetAt(i), seen, depth + 1);
        }
    }
    if (auto* geometry = NiDynamicCast(NiGeometry, object))
    {
        Collect(static_cast<NiGeometryData*>(geometry->GetModelData()), seen, depth + 1);
    }
    if (auto* lod = NiDynamicCast(NiLODNode, object))
    {
        Collect(lod->GetLODData(), seen, depth + 1);
    }
}

// A scene graph whose parent chain ends: only such a root is walked whole.
bool IsRoot(NiAVObject* object)
{
    return object->GetParent() == nullptr;
}

// Starts every sequence of the scene's manager, then cross-fades neighbouring pairs between updates.
void PlaySequences(NiAVObject* scene)
{
    auto* manager = NiDynamicCast(NiControllerManager, scene->GetController(&NiControllerManager::ms_RTTI));
    if (manager == nullptr)
    {
        return;
    }
    const uint32_t count = manager->GetSequenceCount();
    for (uint32_t i = 0; i < count && i < 16; ++i)
    {
        manager->StartSequence(manager->GetSequenceAt(i), 0, true, 1.0f, 0.1f);
    }
    float time = 0.0f;
    for (uint32_t i = 0; i + 1 < count && i < 16; ++i)
    {
        scene->Update(time);
        manager->FadeBetween(manager->GetSequenceAt(i), manager->GetSequenceAt(i + 1), 0.25f);
        time += 0.2f;
        scene->Update(time);
        manager->MorphInto(manager->GetSequenceAt(i + 1), manager->GetSequenceAt(i), 0.25f);
        manager->PoseBlendInto(manager->GetSequenceAt(i), 0.25f, 0.5f);
        time += 0.3f;
    }
    scene->Update(time + 1.0f);
}

// Morphers blend as their geometry is drawn; bone levels are applied from none to past the last.
void ExerciseControllers(NiAVObject* object)
{
    for (NiTimeController* controller = object->GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        if (auto* morpher = NiDynamicCast(NiGeomMorpherController, controller))
        {
            morpher->Update(0.5f);
            if (auto* geometry = NiDynamicCast(NiGeometry, object))
            {
                geometry->RenderImmediate(nullptr);
            }
        }
        if (auto* lod = NiDynamicCast(NiBoneLODController, controller))
        {
            const int32_t last = static_cast<int32_t>(std::min<uint32_t>(lod->GetNumberOfBoneLODs(), 64));
            for (int32_t level = -1; level <= last; ++level)
            {
                lod->ApplyBoneLOD(level);
            }
        }
    }
}

void Exercise(NiObject* object)
{
    if (auto* scene = NiDynamicCast(NiAVObject, object))
    {
        ExerciseControllers(scene);
    }
    if (auto* sequence = NiDynamicCast(NiControllerSequence, object))
    {
        sequence->ToLocalTime(3.5f, false);
        sequence->TimeOfTextKey(NiFixedString("start"), 1.0f);
        sequence->SortBlocksByBlend();
    }
    if (auto* lines = NiDynamicCast(NiLinesData, object))
    {
        std::vector<uint16_t> indices(2u * lines->GetVertexCount() + 2u);
        lines->GetSegmentIndices(indices.data());
    }
    if (auto* particles = NiDynamicCast(NiParticlesData, object))
    {
        particles->RemoveParticle(0);
        particles->SetActiveVertexCount(static_cast<uint16_t>(particles->GetActiveVertexCount() + 1));
        float sum = 0.0f;
        for (uint32_t i = 0; i < particles->GetActiveVertexCount(); ++i)
        {
            sum += particles->GetRadii() != nullptr ? particles->GetRadii()[i] : 0.0f;
            sum += particles->GetSizes() != nullptr ? particles->GetSizes()[i] : 0.0f;
        }
        (void)sum;
    }
    if (auto* system = NiDynamicCast(NiParticleSystem, object))
    {
        // Forward, back (a reset) and forward again, emitting through every emitter on the way.
        const float ages[] = {0.0f, 0.5f, 2.0f, 100.0f};
        for (float time : {0.5f, 1.0f, 0.25f, 2.0f})
        {
            // The system's own controllers first: modifier and emitter controllers write into
            // their bound modifiers and emit, including after time ran backwards.
            for (NiTimeController* controller = system->GetControllers(); controller != nullptr;
                 controller = controller->GetNext())
            {
                controller->Update(time);
            }
            system->DoUpdate(time);
            for (uint32_t i = 0; i < system->GetModifierCount(); ++i)
            {
                if (auto* emitter = NiDynamicCast(NiPSysEmitter, system->GetModifierAt(i)))
                {
                    emitter->EmitParticles(time, 4, ages);
                }
            }
        }
    }
    if (auto* interpolator = NiDynamicCast(NiInterpolator, object))
    {
        if (auto* blend = NiDynamicCast(NiBlendInterpolator, interpolator))
        {
            blend->ComputeShares();
            blend->FindDominantEntry();
        }
        for (float time : {0.0f, 0.75f, -1.0f, 4.0f, 0.75f})
        {
            NiQuatTransform transform;
            NiColorA color;
            NiPoint3 point;
            NiQuaternion rotation;
            float value = 0.0f;
            bool flag = false;
            interpolator->EvaluateTransform(time, nullptr, transform);
            interpolator->EvaluateColor(time, nullptr, color);
            interpolator->EvaluatePoint3(time, nullptr, point);
            interpolator->EvaluateQuaternion(time, nullptr, rotation);
            interpolator->EvaluateFloat(time, nullptr, value);
            interpolator->EvaluateBool(time, nullptr, flag);
        }
        float begin = 0.0f;
        float end = 0.0f;
        interpolator->GetKeyTimeRange(begin, end);
    }
    if (auto* data = NiDynamicCast(NiLODData, object))
    {
        for (int32_t level = -2; level < 4; ++level)
        {
            data->GetLODIndex(level);
        }
    }
}
} // namespace

// Two cameras and a culler, made once the engine runs.
struct SceneCuller
{
    SceneCuller()
    {
        cameras[0]->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 0.1f, 10000));
        cameras[1]->SetViewFrustum(NiFrustum(-50, 50, 50, -50, 0.1f, 10000, true));
        cameras[1]->SetTranslate(NiPoint3(-20, 3, 1));
        for (NiCamera* camera : cameras)
        {
            camera->Update(0.0f);
        }
    }

    void Cull(NiAVObject* scene)
    {
        NiTimeController::StartAnimations(scene, 0.0f);
        for (float time : {0.25f, 1.5f, 0.5f, 3.0f})
        {
            scene->Update(time);
        }
        for (NiCamera* camera : cameras)
        {
            visible.RemoveAll();
            culler.Cull(camera, scene, nullptr);
        }
    }

    NiCameraPtr cameras[2] = {new NiCamera, new NiCamera};
    NiVisibleArray visible{16, 16};
    NiCullingProcess culler{&visible};
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<SceneCuller> culling;
    return FuzzSceneFile(data, size,
                         [&culling](NiObject* top)
                         {
                             auto* scene = NiDynamicCast(NiAVObject, top);
                             if (scene != nullptr && IsRoot(scene))
                             {
                                 if (!culling)
                                 {
                                     culling = std::make_unique<SceneCuller>();
                                 }
                                 PlaySequences(scene);
                                 culling->Cull(scene);
                             }
                             // The walk is bounded, so objects inside a loop of parents are visited too.
                             std::vector<NiObject*> reachable;
                             Collect(top, reachable, 0);
                             for (NiObject* object : reachable)
                             {
                                 Exercise(object);
                             }
                         });
}
