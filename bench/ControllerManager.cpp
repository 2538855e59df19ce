// A 60-bone character cross-fading two looping sequences: the manager's advance plus the
// multi-target controller's update per frame, against evaluating the same transform
// interpolators and writing the 60 nodes directly. Goal: within 2x of the direct loop. The
// "allocs/frame" counter (engine allocations seen by NiMemTracker after warm-up) must read 0,
// also in BM_ManagerPoseBlendFrames, whose frames run inside pose blends.
#include "engine/animation/NiAnimationKey.h"
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemTracker.h"
#include "engine/core/NiNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kBones = 60;
constexpr float kStep = 1.0f / 60.0f;

NiMemTracker* Tracker()
{
    static NiMemTracker* tracker = []
    {
        auto* made = new NiMemTracker(new NiDefaultAllocator(), false, 65536, false, false, 1024);
        static NiInitOptions options(made, false);
        NiInit(&options);
        KeyOperationTable::InitKeyOperations();
        return made;
    }();
    return tracker;
}

NiTransformInterpolatorPtr Clip(int bone, float length, float phase)
{
    NiTransformDataPtr data = new NiTransformData;
    std::vector<PositionKey> keys;
    for (int k = 0; k <= 8; ++k)
    {
        const float t = length * static_cast<float>(k) / 8.0f;
        keys.push_back({t, NiPoint3(static_cast<float>(bone), phase * static_cast<float>(k), 0.0f)});
    }
    NiAnimationKey* array = KeyOperationTable::GetCreateArray(KEY_POSITION, INTERP_LIN)(9);
    for (uint32_t i = 0; i < 9; ++i)
    {
        *reinterpret_cast<PositionKey*>(KeyAt(array, i, sizeof(PositionKey))) = keys[i];
    }
    data->SetTranslationKeys(INTERP_LIN, array, 9);
    std::vector<RotationKey> rotations;
    NiAnimationKey* turns = KeyOperationTable::GetCreateArray(KEY_ROTATION, INTERP_LIN)(2);
    NiQuaternion end;
    end.FromAngleAxis(phase, NiPoint3(0, 0, 1));
    *reinterpret_cast<RotationKey*>(KeyAt(turns, 0, sizeof(RotationKey))) = {0.0f, NiQuaternion(1, 0, 0, 0)};
    *reinterpret_cast<RotationKey*>(KeyAt(turns, 1, sizeof(RotationKey))) = {length, end};
    data->SetRotationKeys(turns, 2, INTERP_LIN);
    return new NiTransformInterpolator(data);
}

struct Character
{
    // The engine must run before the first member is made.
    bool m_started = (Tracker(), true);
    NiNodePtr m_spRoot = new NiNode;
    std::vector<NiAVObject*> m_bones;
    NiControllerManagerPtr m_spManager;
    NiControllerSequencePtr m_spSequences[2];

    Character()
    {
        m_spRoot->SetName("Root");
        for (int i = 0; i < kBones; ++i)
        {
            NiNodePtr bone = new NiNode;
            bone->SetName(("Bone" + std::to_string(i)).c_str());
            bone->SetSelectiveUpdate(true);
            m_spRoot->AttachChild(bone);
            m_bones.push_back(bone);
        }
        m_spManager = new NiControllerManager(m_spRoot, false);
        const char* names[2] = {"walk", "run"};
        for (int s = 0; s < 2; ++s)
        {
            m_spSequences[s] = new NiControllerSequence(names[s], kBones);
            m_spSequences[s]->SetKeyRange(0.0f, 1.0f + static_cast<float>(s));
            for (int i = 0; i < kBones; ++i)
            {
                NiControllerSequence::BlockTag tag;
                tag.m_kObjectName = m_bones[static_cast<size_t>(i)]->GetName();
                tag.m_kControllerClass = "NiTransformController";
                m_spSequences[s]->AddBlock(
                    Clip(i, 1.0f + static_cast<float>(s), 0.5f + static_cast<float>(s)), tag);
            }
            m_spManager->AttachSequence(m_spSequences[s]);
        }
        m_spManager->StartSequence(m_spSequences[0]);
    }

    // Cross-fades to the other sequence every half second.
    void Frame(float& time, int& playing)
    {
        if (std::fmod(time, 0.5f) < kStep)
        {
            const int next = 1 - playing;
            if (m_spManager->FadeBetween(m_spSequences[playing], m_spSequences[next], 0.25f))
            {
                playing = next;
            }
        }
        m_spManager->Update(time);
        m_spManager->GetNext()->Update(time);
        time += kStep;
    }
};

void BM_ManagerCrossFadeFrames(benchmark::State& state)
{
    Character character;
    float time = 0.0f;
    int playing = 0;
    for (int i = 0; i < 120; ++i)
    {
        character.Frame(time, playing);
    }
    const size_t before = Tracker()->GetAccumulatedAllocationCount();
    for (auto _ : state)
    {
        character.Frame(time, playing);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(Tracker()->GetAccumulatedAllocationCount() - before) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_ManagerCrossFadeFrames);

void BM_ManagerPoseBlendFrames(benchmark::State& state)
{
    Character character;
    float time = 0.0f;
    int playing = 0;
    for (int i = 0; i < 60; ++i)
    {
        character.Frame(time, playing);
    }
    // Warm-up includes the first pose blends: the pose sequences are then reused.
    auto poseBlend = [&]
    { character.m_spManager->PoseBlendInto(character.m_spSequences[1 - playing], 0.3f, 0.0f); };
    size_t counted = 0;
    size_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (frames % 30 == 0)
        {
            character.m_spManager->StopSequence(character.m_spSequences[0]);
            character.m_spManager->StopSequence(character.m_spSequences[1]);
            poseBlend();
            playing = 1 - playing;
        }
        const size_t before = Tracker()->GetAccumulatedAllocationCount();
        state.ResumeTiming();
        character.m_spManager->Update(time);
        character.m_spManager->GetNext()->Update(time);
        time += kStep;
        state.PauseTiming();
        counted += frames >= 90 ? Tracker()->GetAccumulatedAllocationCount() - before : 0;
        ++frames;
        state.ResumeTiming();
    }
    state.counters["allocs/frame"] =
        frames > 90 ? static_cast<double>(counted) / static_cast<double>(frames - 90) : 0.0;
}
BENCHMARK(BM_ManagerPoseBlendFrames);

void BM_DirectInterpolatorFrames(benchmark::State& state)
{
    Character character;
    std::vector<NiInterpolator*> sources[2];
    for (int s = 0; s < 2; ++s)
    {
        for (int i = 0; i < kBones; ++i)
        {
            sources[s].push_back(character.m_spSequences[s]->GetBlock(static_cast<uint32_t>(i)).m_spSource);
        }
    }
    float time = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < kBones; ++i)
        {
            NiAVObject* bone = character.m_bones[static_cast<size_t>(i)];
            for (int s = 0; s < 2; ++s)
            {
                NiQuatTransform value;
                if (sources[s][static_cast<size_t>(i)]->EvaluateTransform(
                        std::fmod(time, 1.0f + static_cast<float>(s)), bone, value))
                {
                    bone->SetTranslate(value.GetTranslate());
                    NiMatrix3 rotation;
                    value.GetRotate().ToRotation(rotation);
                    bone->SetRotate(rotation);
                }
            }
        }
        time += kStep;
    }
}
BENCHMARK(BM_DirectInterpolatorFrames);
} // namespace
