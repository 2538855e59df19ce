// The UI texture publisher's default: the interface's resource factory.
#include "game_ui/scenes/UiTexturePublisher.h"

#include "game_ui/interface/GameInterface.h"
#include "ui/definitions/ResourceFactory.h"

namespace qm_scenes
{
void IUiTexturePublisher::AddTexture(const std::string& name, NiTexture* texture)
{
    if (CorvUi::ResourceFactory* factory = qm_interface::GetInterfaceResourceFactory())
        factory->AddTexture(name, texture);
}

void IUiTexturePublisher::SetTexture(const std::string& name, NiTexture* texture)
{
    if (CorvUi::ResourceFactory* factory = qm_interface::GetInterfaceResourceFactory())
        factory->SetTexture(name, texture);
}

void IUiTexturePublisher::RemoveTexture(const std::string& name)
{
    if (CorvUi::ResourceFactory* factory = qm_interface::GetInterfaceResourceFactory())
        factory->RemoveTexture(name);
}
} // namespace qm_scenes
