// Decides whether a render click is rendered in a given frame; a click holds one (counted).
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiRenderClick;

class NiRenderClickValidator : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;

    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    virtual bool ValidateClick(NiRenderClick* click, uint32_t frameNumber) = 0;
};

NiSmartPointer(NiRenderClickValidator);
