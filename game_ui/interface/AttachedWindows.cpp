// Windows attached to world objects.
#include "game_ui/interface/AttachedWindows.h"

#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/world/QMWorldViewer.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectManager.h"

#include <cmath>
#include <list>
#include <memory>

namespace qm_interface
{
namespace
{
constexpr int32_t kMobileGraphicsKind = 2;
constexpr float kAttachedWindowLift = 10.0f;

// The mobile animation of an object, when its graphics are one.
std::shared_ptr<QMObjectComponentAnimationMob> FindAttachedMobile(uint64_t objectId)
{
    QMObjectManager* objects = GetObjectManager();
    const QMObjectPtr object = objects != nullptr ? objects->FindObject(objectId) : nullptr;
    if (object == nullptr)
        return nullptr;
    auto animation = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(object->GetComponent(0));
    return animation != nullptr && animation->GetKind() == kMobileGraphicsKind ? animation : nullptr;
}

// The program's world objects and world viewer; a mobile's windows hang at its overhead point.
class ProgramAttachedWindowWorld final : public IAttachedWindowWorld
{
public:
    bool FindAnchorPoint(uint64_t objectId, NiPoint3& point, bool& mobile) override
    {
        QMObjectManager* objects = GetObjectManager();
        const QMObjectPtr object = objects != nullptr ? objects->FindObject(objectId) : nullptr;
        if (object == nullptr)
            return false;
        point = object->GetWorldPosition();
        const auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(0));
        mobile = graphics != nullptr && graphics->GetKind() == kMobileGraphicsKind;
        if (const auto animation = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(graphics);
            animation != nullptr && mobile)
            point = animation->GetOverheadAnchor();
        return true;
    }
    bool WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) override
    {
        const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
        return viewer != nullptr && viewer->WorldToScreen(point, x, y);
    }
    void ClearOverheadPoint(uint64_t objectId) override
    {
        if (const auto animation = FindAttachedMobile(objectId))
            animation->ClearOverheadAnchor();
    }
};

struct AttachedWindowState
{
    // Keyed by the id's low 32 bits as a signed number, so the walk runs in that order.
    std::map<int32_t, std::list<AttachedWindowEntry>> attachments;
};

AttachedWindowState& Attached()
{
    static AttachedWindowState state;
    return state;
}

int32_t AttachmentKey(uint64_t objectId)
{
    return static_cast<int32_t>(static_cast<uint32_t>(objectId));
}

uint64_t AttachmentObjectId(int32_t key)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(key));
}

// Where an object's windows go this frame.
struct AttachedAnchor
{
    bool inside = false;
    bool mobile = false;
    int32_t x = 0;
    int32_t y = 0;
};

// False when the object no longer exists.
bool ProjectAttachedAnchor(uint64_t objectId, AttachedAnchor& anchor)
{
    IAttachedWindowWorld& world = GetService<IAttachedWindowWorld>();
    NiPoint3 point;
    if (!world.FindAnchorPoint(objectId, point, anchor.mobile))
        return false;
    anchor.inside = world.WorldToScreen(point, anchor.x, anchor.y);
    if (!anchor.inside && anchor.mobile)
        world.ClearOverheadPoint(objectId);
    return true;
}

// Places one window; false when its window no longer exists.
bool PlaceAttachedWindow(CorvUi::CorvelInterface* ui, const AttachedAnchor& anchor,
                         AttachedWindowEntry& entry)
{
    CorvUi::Window* window = ui != nullptr ? ui->FindWindow(entry.name) : nullptr;
    if (window == nullptr)
        return false;
    window->SetShowing(anchor.inside);
    if (anchor.inside)
    {
        const float sx = static_cast<float>(anchor.x);
        const float sy = static_cast<float>(anchor.y);
        const float left = std::trunc(sx - window->GetScaledWidth() * 0.5f);
        const float top =
            std::trunc(sy - window->GetScaledHeight() - window->GetScale() * kAttachedWindowLift);
        window->SetOffsetFromParent(left, top);
        entry.lastX = anchor.x;
        entry.lastY = anchor.y;
    }
    return true;
}
} // namespace

void AttachWorldObjectWindow(uint64_t objectId, const std::string& windowName)
{
    std::list<AttachedWindowEntry>& list = Attached().attachments[AttachmentKey(objectId)];
    AttachedWindowEntry entry;
    entry.name = windowName;
    AttachedAnchor anchor;
    if (ProjectAttachedAnchor(objectId, anchor))
        PlaceAttachedWindow(CorvUi::CorvelInterface::Get(), anchor, entry);
    list.push_back(entry);
}

void DetachWorldObjectWindow(uint64_t objectId, const std::string& windowName)
{
    auto& attachments = Attached().attachments;
    const auto found = attachments.find(AttachmentKey(objectId));
    if (found == attachments.end())
        return;
    std::list<AttachedWindowEntry>& list = found->second;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->name == windowName)
        {
            list.erase(it);
            break;
        }
    }
    if (list.empty())
        attachments.erase(found);
}

void UpdateAttachedWindows()
{
    auto& attachments = Attached().attachments;
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    std::vector<std::pair<uint64_t, std::string>> gone;
    for (auto it = attachments.begin(); it != attachments.end();)
    {
        const uint64_t objectId = AttachmentObjectId(it->first);
        AttachedAnchor anchor;
        // An object's point is projected once for all of its windows.
        if (!ProjectAttachedAnchor(objectId, anchor))
        {
            it = attachments.erase(it);
            continue;
        }
        for (AttachedWindowEntry& entry : it->second)
        {
            if (!PlaceAttachedWindow(ui, anchor, entry))
                gone.emplace_back(objectId, entry.name);
        }
        ++it;
    }
    for (const auto& [objectId, name] : gone)
        DetachWorldObjectWindow(objectId, name);
}

void ClearAttachedWindows()
{
    Attached().attachments.clear();
}

std::vector<AttachedWindowEntry> GetAttachedWindows(uint64_t objectId)
{
    const auto& attachments = Attached().attachments;
    const auto found = attachments.find(AttachmentKey(objectId));
    if (found == attachments.end())
        return {};
    return {found->second.begin(), found->second.end()};
}

size_t GetAttachedObjectCount()
{
    return Attached().attachments.size();
}
} // namespace qm_interface

template <> qm_interface::IAttachedWindowWorld& DefaultService<qm_interface::IAttachedWindowWorld>()
{
    static qm_interface::ProgramAttachedWindowWorld program;
    return program;
}
