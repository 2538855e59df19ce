// Stand-in variance-shadow blur material: name, type record and fragment list.
#include "engine/materials/NiVSMBlurMaterial.h"

#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiMaterialFragmentNode.h"

const NiRTTI NiVSMBlurMaterial::ms_RTTI("NiVSMBlurMaterial", &NiFragmentMaterial::ms_RTTI);

NiVSMBlurMaterial::NiVSMBlurMaterial(NiFragmentNodeLibrary* library)
    : NiNamedFragmentMaterial("NiVSMBlurMaterial", library)
{
}

NiFragmentNodeLibrary* NiVSMBlurMaterial::CreateMaterialNodeLibrary()
{
    return NiCreateNamedFragmentLibrary({"TransformPosition", "GaussianBlur"});
}

NiFragmentNodeLibrary* NiCreateNamedFragmentLibrary(std::initializer_list<const char*> fragments)
{
    auto* library = new NiFragmentNodeLibrary;
    for (const char* fragment : fragments)
    {
        NiMaterialFragmentNodePtr node = new NiMaterialFragmentNode;
        node->SetName(fragment);
        library->AddNode(node);
    }
    return library;
}
