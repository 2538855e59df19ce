// The sprite job: skips objects given up before it ran, otherwise makes and builds the object's
// rendering components on the job thread and hands them to the object manager.
#include "world/objects/DynamicSpriteBuilderRequest.h"

#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObjectManager.h"

DynamicSpriteBuilderRequest::DynamicSpriteBuilderRequest(std::weak_ptr<QMObjectManager> manager,
                                                         QMObjectPtr object,
                                                         const QMObjectCreateInfo& createInfo,
                                                         int32_t distance, int32_t playerRace)
    : JobRequest(QMObjectManager::kSpriteJobType, QMObjectManager::kSpritePriorityBase - distance, kGeneral),
      m_manager(std::move(manager)), m_object(std::move(object)), m_createInfo(createInfo),
      m_playerRace(playerRace)
{
}

// The request is destroyed on the main thread, so an object it held last dies there too.
DynamicSpriteBuilderRequest::~DynamicSpriteBuilderRequest() = default;

int DynamicSpriteBuilderRequest::OnComplete()
{
    // Holding the last pointer means the object was deleted or replaced meanwhile.
    if (m_object == nullptr || m_object.use_count() <= 1)
    {
        return JobRequest::OnComplete();
    }
    const std::shared_ptr<QMObjectManager> manager = m_manager.lock();
    if (manager == nullptr)
    {
        return JobRequest::OnComplete();
    }
    const std::shared_ptr<const IQMObjectDefinition> definition = manager->ResolveDefinition(m_createInfo);
    PreparedRenderingComponents prepared = manager->PrepareRenderingComponents(
        0, m_createInfo.corpseAnimFlag, m_object, definition, m_playerRace);
    if (prepared.graphics != nullptr)
    {
        prepared.graphics->Build();
    }
    manager->QueueFinishedSprite(m_object, std::move(prepared));
    return JobRequest::OnComplete();
}
