// Shader time controllers: the unbounded key range and the detaching scene walk.
#include "engine/core/NiShaderTimeController.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiProperty.h"

#include <cfloat>
#include <vector>

NiImplementRTTI(NiShaderTimeController, NiTimeController);

namespace
{
NiTPointerList<NiPointer<NiObjectNET>>* s_removedObjects = nullptr;
NiTPointerList<NiTimeControllerPtr>* s_removedControllers = nullptr;

void EnsureLists()
{
    if (s_removedObjects == nullptr)
    {
        s_removedObjects = new NiTPointerList<NiPointer<NiObjectNET>>;
        s_removedControllers = new NiTPointerList<NiTimeControllerPtr>;
    }
}
} // namespace

NiShaderTimeController::NiShaderTimeController()
{
    m_fLoKeyTime = -FLT_MAX;
    m_fHiKeyTime = FLT_MAX;
}

void NiShaderTimeController::DetachShaderTimeControllers(NiObjectNET* object)
{
    if (object == nullptr)
    {
        return;
    }
    // Collect first, then detach exactly the matches: detaching edits the list being walked,
    // and shader controllers need not lead it.
    std::vector<NiTimeControllerPtr> matches;
    for (NiTimeController* controller = object->GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        if (NiIsKindOf(&NiShaderTimeController::ms_RTTI, controller))
        {
            EnsureLists();
            s_removedObjects->AddHead(object);
            s_removedControllers->AddHead(controller);
            matches.push_back(controller);
        }
    }
    for (NiTimeController* controller : matches)
    {
        controller->SetTarget(nullptr);
    }
    if (auto* avObject = NiDynamicCast(NiAVObject, object))
    {
        const NiAVObject::PropertyList& properties = avObject->GetPropertyList();
        for (NiTListIterator pos = properties.GetHeadPos(); pos != nullptr;)
        {
            DetachShaderTimeControllers(properties.GetNext(pos));
        }
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            DetachShaderTimeControllers(node->GetAt(i));
        }
        const NiNode::EffectList& effects = node->GetEffectList();
        for (NiTListIterator pos = effects.GetHeadPos(); pos != nullptr;)
        {
            DetachShaderTimeControllers(effects.GetNext(pos));
        }
    }
}

NiTListIterator NiShaderTimeController::GetFirstRemovedObject()
{
    return s_removedObjects != nullptr ? s_removedObjects->GetHeadPos() : nullptr;
}

NiTListIterator NiShaderTimeController::GetFirstRemovedController()
{
    return s_removedControllers != nullptr ? s_removedControllers->GetHeadPos() : nullptr;
}

NiObjectNET* NiShaderTimeController::GetNextRemovedObject(NiTListIterator& position)
{
    return s_removedObjects != nullptr ? static_cast<NiObjectNET*>(s_removedObjects->GetNext(position))
                                       : nullptr;
}

NiTimeController* NiShaderTimeController::GetNextRemovedController(NiTListIterator& position)
{
    return s_removedControllers != nullptr
               ? static_cast<NiTimeController*>(s_removedControllers->GetNext(position))
               : nullptr;
}

void NiShaderTimeController::ReleaseRemovedLists()
{
    delete s_removedObjects;
    delete s_removedControllers;
    s_removedObjects = nullptr;
    s_removedControllers = nullptr;
}
