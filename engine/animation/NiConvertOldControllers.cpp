// Rebuilding old look-at, path and roll controllers into interpolator form after a file loads.
#include "engine/animation/NiConvertOldControllers.h"

#include "engine/animation/NiKeyData.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/animation/NiLookAtInterpolator.h"
#include "engine/animation/NiPathAnimation.h"
#include "engine/animation/NiRollController.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"

namespace
{
// First file version whose controllers are already in interpolator form.
constexpr uint32_t kConvertFirstInterpolatorVersion = 0x0A010068; // 10.1.0.104

NiTransformController* ConvertFindTransformController(NiObjectNET* target)
{
    return NiDynamicCast(NiTransformController, target->GetController(&NiTransformController::ms_RTTI));
}

void ConvertLookAt(NiLookAtController* old, NiObjectNET* target)
{
    NiTimeControllerPtr keep = old;
    NiPointer<NiTransformController> controller = ConvertFindTransformController(target);
    bool made = false;
    if (controller == nullptr ||
        NiDynamicCast(NiTransformInterpolator, controller->GetInterpolator()) == nullptr)
    {
        controller = new NiTransformController;
        NiOldControllerConversion::CopyControllerTiming(controller, old);
        made = true;
    }
    NiLookAtInterpolatorPtr interpolator = new NiLookAtInterpolator;
    interpolator->SetLookAt(old->GetLookAt());
    interpolator->SetLookAtName(NiFixedString());
    interpolator->SetLookAtFlags(
        static_cast<uint16_t>((interpolator->GetLookAtFlags() & ~0x7u) | (old->GetLookAtFlags() & 0x7u)));
    auto* transform = NiDynamicCast(NiTransformInterpolator, controller->GetInterpolator());
    NiTransformData* data = transform != nullptr ? transform->GetData() : nullptr;
    if (data != nullptr)
    {
        if (data->GetNumPosKeys() > 0)
        {
            const NiTransformData::Channel channel = data->DetachTranslationKeys();
            NiPosDataPtr positions = new NiPosData;
            positions->ReplaceKeys(channel.m_pkKeys, channel.m_uiNumKeys, channel.m_eType);
            interpolator->SetTranslateInterpolator(new NiPoint3Interpolator(positions));
        }
        if (data->GetNumScaleKeys() > 0)
        {
            const NiTransformData::Channel channel = data->DetachScaleKeys();
            NiFloatDataPtr scales = new NiFloatData;
            scales->ReplaceKeys(channel.m_pkKeys, channel.m_uiNumKeys, channel.m_eType);
            interpolator->SetScaleInterpolator(new NiFloatInterpolator(scales));
        }
    }
    controller->SetInterpolatorAt(interpolator, 0);
    interpolator->CollapseConstantKeys();
    if (made)
    {
        controller->SetTarget(target);
    }
    target->RemoveController(old);
}

void ConvertPath(NiPathController* old, NiObjectNET* target)
{
    NiTimeControllerPtr keep = old;
    NiPathCore& source = old->Path();
    NiPathInterpolatorPtr interpolator =
        new NiPathInterpolator(source.m_spPositionKeys, source.m_spPercentKeys);
    NiPathCore& path = interpolator->Path();
    const uint16_t flags = source.m_usPathFlags;
    path.SetBit(NiPathCore::PATH_CURVE_FRAME, (flags & NiPathCore::PATH_CURVE_FRAME) != 0);
    path.SetBit(NiPathCore::PATH_BANK, (flags & NiPathCore::PATH_BANK) != 0);
    path.m_iBankSign = source.m_iBankSign;
    path.SetConstantSpeed((flags & NiPathCore::PATH_CONSTANT_SPEED) != 0);
    path.SetBit(NiPathCore::PATH_FOLLOW, (flags & NiPathCore::PATH_FOLLOW) != 0);
    path.m_fBankLimit = source.m_fBankLimit;
    path.m_fNormalBlend = source.m_fNormalBlend;
    path.m_usFacingAxis = source.m_usFacingAxis;
    path.SetBit(NiPathCore::PATH_FLIP, (flags & NiPathCore::PATH_FLIP) != 0);
    path.SetBit(NiPathCore::PATH_OPEN, (flags & NiPathCore::PATH_OPEN) != 0);

    NiTransformController* existing = ConvertFindTransformController(target);
    if (existing != nullptr && existing->GetInterpolator() == nullptr)
    {
        existing->SetInterpolatorAt(interpolator, 0);
        NiOldControllerConversion::CopyControllerTiming(existing, old);
    }
    else
    {
        NiPointer<NiTransformController> controller = new NiTransformController;
        controller->SetInterpolatorAt(interpolator, 0);
        controller->SetTarget(target);
        NiOldControllerConversion::CopyControllerTiming(controller, old);
        // Take the old controller's place in the list once it is removed.
        if (target->GetControllers() == controller)
        {
            target->SetControllers(controller->GetNext());
            controller->SetNext(old->GetNext());
            old->SetNext(controller);
        }
    }
    interpolator->CollapseConstantKeys();
    target->RemoveController(old);
}

void ConvertRoll(NiRollController* old, NiObjectNET* target)
{
    NiTimeControllerPtr keep = old;
    for (NiTimeController* c = target->GetControllers(); c != nullptr; c = c->GetNext())
    {
        auto* controller = NiDynamicCast(NiTransformController, c);
        auto* lookAt = controller != nullptr
                           ? NiDynamicCast(NiLookAtInterpolator, controller->GetInterpolator())
                           : nullptr;
        if (lookAt == nullptr)
        {
            continue;
        }
        lookAt->SetRollInterpolator(new NiFloatInterpolator(old->GetFloatData()));
        NiOldControllerConversion::CopyControllerTiming(controller, old);
        float begin = 0.0f;
        float end = 0.0f;
        lookAt->GetKeyTimeRange(begin, end);
        lookAt->EnsureKeysAtTimeRange(begin, end);
        controller->RecomputeKeyTimeRange();
        lookAt->CollapseConstantKeys();
        break;
    }
    target->RemoveController(old);
}
} // namespace

namespace NiOldControllerConversion
{
void CopyControllerTiming(NiTimeController* destination, const NiTimeController* source)
{
    destination->SetFlags(
        static_cast<uint16_t>((destination->GetFlags() & ~0x1Fu) | (source->GetFlags() & 0x1Fu)));
    destination->SetFrequency(source->GetFrequency());
    destination->SetBeginKeyTime(source->GetBeginKeyTime());
    destination->SetEndKeyTime(source->GetEndKeyTime());
}

void ConvertOldControllers(NiStream& stream, NiObject* object)
{
    if (stream.GetFileVersion() >= kConvertFirstInterpolatorVersion ||
        NiDynamicCast(NiObjectNET, object) == nullptr)
    {
        return;
    }
    ConvertObjectTree(stream, object);
}

void ConvertObjectTree(NiStream& stream, NiObject* object)
{
    auto* target = NiDynamicCast(NiAVObject, object);
    if (target == nullptr)
    {
        return;
    }
    NiTimeControllerPtr controller = target->GetControllers();
    while (controller != nullptr)
    {
        NiTimeControllerPtr next = controller->GetNext();
        if (auto* roll = NiDynamicCast(NiRollController, controller))
        {
            ConvertRoll(roll, target);
        }
        else if (auto* lookAt = NiDynamicCast(NiLookAtController, controller))
        {
            ConvertLookAt(lookAt, target);
        }
        else if (auto* path = NiDynamicCast(NiPathController, controller))
        {
            ConvertPath(path, target);
        }
        controller = next;
    }
    if (auto* node = NiDynamicCast(NiNode, target))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            ConvertObjectTree(stream, node->GetAt(i));
        }
    }
}
} // namespace NiOldControllerConversion
