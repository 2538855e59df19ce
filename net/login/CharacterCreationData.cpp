// The run's one character-creation record.
#include "net/login/CharacterCreationData.h"

CharacterCreationData& GetCharacterCreationData()
{
    static CharacterCreationData record;
    return record;
}
