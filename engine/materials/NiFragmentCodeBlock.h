// One HLSL body of a fragment node, with the languages, platforms and shader targets it is
// written for. The three lists are plain texts matched by case-insensitive containment, so their
// "/" separators carry no meaning of their own.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/materials/NiString.h"

class NiFragmentCodeBlock : public NiRefObject
{
public:
    NiFragmentCodeBlock();
    ~NiFragmentCodeBlock() override;

    const NiFixedString& GetLanguage() const { return m_kLanguage; }
    const NiFixedString& GetPlatforms() const { return m_kPlatforms; }
    const NiFixedString& GetTargets() const { return m_kTargets; }
    const NiString& GetText() const { return m_kText; }
    void SetLanguage(const NiFixedString& language) { m_kLanguage = language; }
    void SetPlatforms(const NiFixedString& platforms) { m_kPlatforms = platforms; }
    void SetTargets(const NiFixedString& targets) { m_kTargets = targets; }
    void SetText(const char* text) { m_kText = text; }

private:
    NiFixedString m_kLanguage;
    NiFixedString m_kPlatforms;
    NiFixedString m_kTargets;
    NiString m_kText;
};

NiSmartPointer(NiFragmentCodeBlock);
