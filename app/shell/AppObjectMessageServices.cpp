// The object message handlers see the shell's play state; their other neighbours answer as
// absent until their owners install them.
#include "app/shell/AppObjectMessageServices.h"

#include "app/shell/QMApplication.h"
#include "net/systems/PartyList.h"
#include "world/objects/ObjectMessageServices.h"

namespace
{
class AppObjectMessageServices final : public ObjectMessageServices
{
public:
    bool IsInPlayState() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->IsInPlayState();
    }
    bool PopLastPet() override
    {
        PetList* pets = GetPetList();
        return pets != nullptr && pets->RemoveLast();
    }
};

AppObjectMessageServices s_objectMessageServices;
} // namespace

void InstallAppObjectMessageServices()
{
    SetObjectMessageServices(&s_objectMessageServices);
}

void RemoveAppObjectMessageServices()
{
    SetObjectMessageServices(nullptr);
}
