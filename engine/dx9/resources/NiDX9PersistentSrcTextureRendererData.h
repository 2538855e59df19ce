// The Direct3D 9 kind of a texture's persistent image data: scene files name the engine class, and
// while a renderer exists the stream creates this kind in its place. Reading is the engine
// class's checked reader.
#pragma once

#include "engine/core/NiPersistentSrcTextureRendererData.h"

class NiDX9PersistentSrcTextureRendererData : public NiPersistentSrcTextureRendererData
{
    NiDeclareRTTI;

public:
    // The stream's creator for this kind, and the engine's generic one it replaces.
    static NiObject* CreateObject();
    static NiObject* CreateEngineObject();
    // Makes the stream create this kind for the engine class name, or the engine's again.
    static void RegisterLoader();
    static void RestoreEngineLoader();

    // Saved files name the engine class.
    const NiRTTI* GetStreamableRTTI() const override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

NiSmartPointer(NiDX9PersistentSrcTextureRendererData);
