// The sound effect: one positional play through the game's audio events.
#include "effects/game/QMSoundEffect.h"

#include "audio/AudioSoundEffects.h"
#include "effects/game/EffectPlacement.h"
#include "effects/game/GameEffectsServices.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/objects/ObjectTypes.h"

QMSoundEffect::~QMSoundEffect()
{
    m_sound.reset();
}

bool QMSoundEffect::Initialize(const QMSoundEffectDefinition& definition)
{
    m_soundId = definition.GetSoundId();
    m_soundValue = definition.GetValue();
    return true;
}

bool QMSoundEffect::Start()
{
    // A restart lets go of the sound it played before.
    Stop();
    if (!GetService<IGameEffectsSettings>().AreEffectSoundsEnabled())
    {
        return true;
    }
    const QMCellPosition cell = EffectWorldToCell(m_position);
    m_sound = GetService<IAudioSoundEffects>().PlaySoundEffect(
        static_cast<uint16_t>(m_soundId), IAudioSoundEffects::kPositional, cell.x, cell.y, cell.z);
    return true;
}

bool QMSoundEffect::Stop()
{
    if (m_sound != nullptr)
    {
        m_sound->Stop();
        m_sound.reset();
    }
    return true;
}

bool QMSoundEffect::IsFinished() const
{
    return m_sound == nullptr || !m_sound->IsPlaying();
}

bool QMSoundEffect::Shutdown()
{
    return Stop();
}
