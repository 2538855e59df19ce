// The filter base: its identity from the name, and the stage taken from the manager when it is
// switched on.
#include "audio/filters/Filter.h"

#include "audio/filters/FilterManager.h"
#include "audio/system/SoundSystem.h"
#include "core/text/HashString.h"

Filter::Filter(const char* name, const char* typeName, bool roomFilter)
    : m_name(name != nullptr ? name : ""), m_id(HashString(m_name.c_str())),
      m_typeName(typeName != nullptr ? typeName : ""), m_typeHash(HashString(m_typeName.c_str())),
      m_roomFilter(roomFilter)
{
}

Filter::~Filter() = default;

void Filter::SetActive(bool active)
{
    if (active && !m_active && m_stage == kNoStage)
    {
        if (FilterManager* manager = FilterManager::GetInstance())
        {
            manager->AssignStage(*this);
        }
    }
    m_active = active;
}

void Filter::Detach(SampleHandle) {}

void Filter::Update(SampleHandle, float, bool) {}

void Filter::Attach(SampleHandle, bool) {}

void Filter::OpenProvider() {}

void Filter::CloseProvider() {}

plat::sound::MixDriver* Filter::Driver()
{
    plat::sound::DriverHandle* const word = CorvAudio::SoundSystem::GetDriverWord();
    return word != nullptr ? *word : nullptr;
}

bool Filter::IsEaxOn()
{
    const CorvAudio::SoundSystem* const sounds = CorvAudio::SoundSystem::GetInstance();
    return sounds != nullptr && sounds->IsEaxEnabled();
}
