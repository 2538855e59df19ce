// Fuzz target: scene files holding the generic shader's texturing property, read through the
// engine stream (its class entered in the loader registry for the target only); every property
// read is cloned, compared, summarised and saved back.
#include "engine/core/NiCloningProcess.h"
#include "fuzz/SceneFileFuzz.h"
#include "render/shaders/GenericShaderTexturingProperty.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = []
    {
        NiStream::RegisterLoader("GenericShaderTexturingProperty", &GenericShaderTexturingProperty::Create);
        return true;
    }();
    (void)registered;
    return FuzzSceneFile(data, size,
                         [](NiObject* object)
                         {
                             auto* property = NiDynamicCast(GenericShaderTexturingProperty, object);
                             if (property == nullptr)
                             {
                                 return;
                             }
                             NiCloningProcess cloning;
                             cloning.SetCopyType(NiCloningProcess::COPY_EXACT);
                             NiObjectPtr clone = property->CreateClone(cloning);
                             (void)property->IsEqual(clone);
                             (void)property->GetBlendMode();
                             (void)property->GetBlendAlphaFactor();
                             (void)property->GetTintChannelColors(1);
                         });
}
