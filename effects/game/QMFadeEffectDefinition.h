// The server's screen fade as a definition: its kind picks the fade's colour curve (0 to black,
// 1 to white, 2 a white flash, 3 white then black). Made by the effect requests; its instance is a
// fade effect.
#pragma once

#include "world/definitions/QMEffectDefinitions.h"

class QMFadeEffectDefinition final : public QMGenericEffectDefinition
{
public:
    explicit QMFadeEffectDefinition(int32_t fadeKind) : m_fadeKind(fadeKind) {}
    int32_t GetType() const override { return kEffectKindFade; }
    int32_t GetFadeKind() const { return m_fadeKind; }

private:
    int32_t m_fadeKind;
};
