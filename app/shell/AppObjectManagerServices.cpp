// The object manager copies the user's animation settings into the animation code when it
// registers its handlers; its other neighbours answer as absent until their owners install them.
#include "app/shell/AppObjectManagerServices.h"

#include "app/settings/UserSettings.h"
#include "world/definitions/AnimationSettings.h"
#include "world/objects/ObjectManagerServices.h"

namespace
{
class AppObjectManagerServices final : public IObjectManagerShell
{
public:
    void CopyAnimationSettings() override
    {
        const GraphicsSettings& user = GetGraphicsSettings();
        AnimationSettings settings;
        settings.idleAnimation = user.idleAnimation;
        settings.frameSetRestriction = user.frameSetRestriction;
        settings.flyingAnimations = user.bEnableFlyingAnimation;
        SetAnimationSettings(settings);
    }
};

AppObjectManagerServices s_services;
} // namespace

void InstallAppObjectManagerServices()
{
    ServiceSlot<IObjectManagerShell>::Install(&s_services);
}

void RemoveAppObjectManagerServices()
{
    ServiceSlot<IObjectManagerShell>::Remove(&s_services);
}
