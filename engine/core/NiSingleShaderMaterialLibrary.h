// The material library that engine start-up creates for single-shader materials: one material
// for every shader of the shader factory's libraries, listed and enumerated through the shader
// descriptions of those libraries.
#pragma once

#include "engine/core/NiMaterialLibrary.h"

#include <cstdint>

class NiShaderLibrary;

class NiSingleShaderMaterialLibrary : public NiMaterialLibrary
{
public:
    static constexpr const char* kName = "NiSingleShaderMaterialLibrary";

    NiSingleShaderMaterialLibrary();
    ~NiSingleShaderMaterialLibrary() override;

    // The registered material of that name, else a new single-shader material for the shader of
    // that name; returned even when no such shader exists.
    NiMaterial* CreateMaterial(const NiFixedString& name) override;
    // Walking the factory's libraries in order and each one's shader descriptions in order: the
    // name of the index-th; null past the end or without a shader factory.
    const char* GetMaterialName(uint32_t index) override;
    // The shader count of all the factory's libraries; 0 without a shader factory.
    uint32_t GetMaterialCount() const override;
    // The same sequence of shader descriptions, one at a time; null at the end, when no library
    // holds a description, or without a shader factory.
    NiShaderDescBase* GetFirstMaterialDesc() override;
    NiShaderDescBase* GetNextMaterialDesc() override;

    // The one library made at engine start-up, released at shutdown.
    static void StaticStartup();
    static void StaticShutdown();
    static NiSingleShaderMaterialLibrary* GetInstance();

private:
    // Where the enumeration stands; the library is not held.
    NiShaderLibrary* m_pkCurrentLibrary = nullptr;
    uint32_t m_uiCurrentIndex = 0;
};
