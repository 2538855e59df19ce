// The material library that engine start-up creates for single-shader materials: it makes a
// single-shader material for any name it is asked for.
#pragma once

#include "engine/core/NiMaterialLibrary.h"

class NiSingleShaderMaterialLibrary : public NiMaterialLibrary
{
public:
    static constexpr const char* kName = "NiSingleShaderMaterialLibrary";

    NiSingleShaderMaterialLibrary();

    NiMaterial* CreateMaterial(const NiFixedString& name) override;

    // The one library made at engine start-up, released at shutdown.
    static void StaticStartup();
    static void StaticShutdown();
    static NiSingleShaderMaterialLibrary* GetInstance();
};
