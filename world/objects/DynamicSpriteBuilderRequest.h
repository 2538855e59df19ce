// The background job (kind 13) that makes the rendering components of an item the server placed
// in the world; the main thread adds them to the object in the object manager's next update.
#pragma once

#include "core/threads/JobRequest.h"
#include "world/objects/IQMObject.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <memory>

class QMObjectManager;

class DynamicSpriteBuilderRequest final : public JobRequest
{
public:
    // Nearer objects (smaller distance in cells) get the higher priority. The player's race is
    // read on the main thread, where the player lives.
    DynamicSpriteBuilderRequest(std::weak_ptr<QMObjectManager> manager, QMObjectPtr object,
                                const QMObjectCreateInfo& createInfo, int32_t distance, int32_t playerRace);
    ~DynamicSpriteBuilderRequest() override;

    int OnComplete() override;

private:
    std::weak_ptr<QMObjectManager> m_manager;
    QMObjectPtr m_object;
    QMObjectCreateInfo m_createInfo;
    int32_t m_playerRace;
};
