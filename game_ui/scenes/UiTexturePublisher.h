// Where the textures that game code composes, renders or loads become the UI's runtime textures:
// registered under a name, replaced (the windows showing the name are told) and removed. By
// default the interface's resource factory, nothing while the interface is down; a test installs
// its own in the service slot. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"

#include <string>

class NiTexture;

namespace qm_scenes
{
class IUiTexturePublisher
{
public:
    virtual ~IUiTexturePublisher() = default;
    virtual void AddTexture(const std::string& name, NiTexture* texture);
    virtual void SetTexture(const std::string& name, NiTexture* texture);
    virtual void RemoveTexture(const std::string& name);
};

inline IUiTexturePublisher& GetUiTexturePublisher()
{
    return GetService<IUiTexturePublisher>();
}
} // namespace qm_scenes
