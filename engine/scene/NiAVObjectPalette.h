// Answers which scene object has a given name, for code that binds to scene objects by name
// (chiefly animation sequences). This is the abstract interface of such palettes.
#pragma once

#include "engine/core/NiObject.h"

class NiAVObject;

class NiAVObjectPalette : public NiObject
{
    NiDeclareRTTI;

public:
    ~NiAVObjectPalette() override = default;

    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    virtual NiAVObject* GetAVObject(const char* name) = 0;
    // A null object removes the name.
    virtual void SetAVObject(const char* name, NiAVObject* object) = 0;
};

NiSmartPointer(NiAVObjectPalette);
