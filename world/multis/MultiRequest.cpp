// The multi-builder thread's requests, their pending list and their submission.
#include "world/multis/MultiRequest.h"

#include "core/threads/ThreadManager.h"
#include "core/threads/WorkerThread.h"
#include "world/data/QMWorldManager.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/multis/MultiMainThread.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentMulti.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <mutex>
#include <thread>

namespace
{
constexpr uint32_t kMultiBuilderWorkerId = 2;

std::mutex g_pendingLock;
std::list<MultiRequest*> g_pending;

WorkerThread* FindMultiBuilder()
{
    thread_monitor::ThreadManager* const threads = thread_monitor::ThreadManager::Get();
    return threads != nullptr ? dynamic_cast<WorkerThread*>(threads->FindThread(kMultiBuilderWorkerId))
                              : nullptr;
}

std::shared_ptr<QMObjectComponentMulti> MultiComponentOfObject(const QMObjectPtr& object)
{
    return object != nullptr
               ? std::dynamic_pointer_cast<QMObjectComponentMulti>(object->GetComponent(kComponentMulti))
               : nullptr;
}

// A built multi whose last holder is a request must not die on the builder thread.
void ReleaseMultiOnMainThread(std::shared_ptr<QMMultiStatics>&& multi)
{
    if (multi != nullptr)
    {
        PostMultiCommandToMainThread([held = std::move(multi)]() mutable { held.reset(); });
    }
}
} // namespace

void MultiRequest::MultiCompletionDeleter::OnWorkComplete(WorkRequest* request)
{
    auto* multiRequest = static_cast<MultiRequest*>(request);
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        g_pending.remove(multiRequest);
    }
    delete multiRequest;
}

MultiRequest::MultiCompletionDeleter& MultiRequest::MultiCompletionDeleter::Instance()
{
    static MultiCompletionDeleter deleter;
    return deleter;
}

void SubmitMultiRequest(MultiRequest* request)
{
    if (request == nullptr)
    {
        return;
    }
    bool queue = true;
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        for (MultiRequest* pending : g_pending)
        {
            if (pending->GetSerial() != request->GetSerial())
            {
                continue;
            }
            if (request->GetKind() == MultiRequest::kKindNetworkBuild)
            {
                pending->Cancel();
            }
            else
            {
                queue = false;
            }
        }
        if (queue)
        {
            g_pending.push_back(request);
        }
    }
    if (!queue)
    {
        delete request;
        return;
    }
    request->SetCompletion(&MultiRequest::MultiCompletionDeleter::Instance());
    if (WorkerThread* builder = FindMultiBuilder())
    {
        builder->AddRequest(request);
        return;
    }
    // Without a builder thread the work runs here, as the builder would run it.
    request->SetState(WorkRequest::kRunning);
    while (request->Execute() != 1)
    {
    }
    request->SetState(WorkRequest::kDone);
    request->GetCompletion()->OnWorkComplete(request);
}

size_t GetPendingMultiRequestCount()
{
    std::lock_guard<std::mutex> lock(g_pendingLock);
    return g_pending.size();
}

void WaitForMultiBuilderIdle(uint32_t pollMs)
{
    WorkerThread* const builder = FindMultiBuilder();
    if (builder == nullptr)
    {
        return;
    }
    for (;;)
    {
        bool busy = false;
        {
            CorvScopeThreadLock lock(&builder->GetQueueLock());
            busy = builder->IsBusy() != 0 || builder->GetQueuedCount() != 0;
        }
        if (!busy)
        {
            return;
        }
        if (!builder->IsThreadedMode())
        {
            builder->ProcessOne();
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

MultiConstructRequest::MultiConstructRequest(uint32_t serial, std::shared_ptr<QMMultiStatics> multi,
                                             const std::shared_ptr<QMObjectComponentMulti>& component,
                                             bool archive)
    : MultiRequest(serial), m_multi(std::move(multi)), m_component(component), m_archive(archive)
{
}

MultiConstructRequest::~MultiConstructRequest()
{
    ReleaseMultiOnMainThread(std::move(m_multi));
}

int MultiConstructRequest::Execute()
{
    if (IsCancelled() || m_multi == nullptr)
    {
        return 1;
    }
    if (m_archive)
    {
        if (const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared())
        {
            manager->ArchiveMulti(GetSerial(), *m_multi);
        }
    }
    const std::shared_ptr<QMObjectComponentMulti> component = m_component.lock();
    if (component == nullptr)
    {
        return 1;
    }
    // The world's centre; without a world manager the player's cell stands for it.
    int32_t x = 0;
    int32_t y = 0;
    if (const QMWorldManager* const world = GetWorldManager())
    {
        x = world->GetCentreX();
        y = world->GetCentreY();
    }
    else if (const QMObjectPtr player = GetWorldPlayer())
    {
        x = player->GetPosition().x;
        y = player->GetPosition().y;
    }
    bool near = false;
    bool far = false;
    component->CheckVisibility(x, y, m_multi->GetReach(), near, far);
    if (near)
    {
        m_multi->BuildComponentObjects(component);
        m_multi->HideCoveredFixedObjects(component);
        GetService<ObjectMessageServices>().RedrawRadar();
    }
    return 1;
}

MultiNetworkBuildRequest::MultiNetworkBuildRequest(QMNetMessageReceive& message)
    : MultiNetworkBuildRequest(ReadHouseDesignFields(message))
{
}

MultiNetworkBuildRequest::MultiNetworkBuildRequest(HouseDesignFields fields)
    : MultiRequest(fields.serial), m_fields(std::move(fields))
{
    if (const std::shared_ptr<QMObjectComponentMulti> component =
            MultiComponentOfObject(FindWorldObject(MakeObjectId(m_fields.serial, 0))))
    {
        m_definition = component->GetMultiDefinition();
    }
}

MultiNetworkBuildRequest::~MultiNetworkBuildRequest() = default;

int MultiNetworkBuildRequest::Execute()
{
    if (IsCancelled())
    {
        return 1;
    }
    const uint32_t serial = GetSerial();
    WorldDebugPrintf("MULTI: Receive multi template, object %u\n", serial);
    std::shared_ptr<QMMultiStatics> multi;
    switch (m_fields.format)
    {
    case 0:
        multi = ParseTemplateV0();
        break;
    case 1:
        multi = ParseTemplateV1();
        break;
    case 3:
        multi = ParseTemplateV3();
        break;
    default:
        break;
    }
    if (multi != nullptr)
    {
        const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared();
        if (manager != nullptr)
        {
            // The housing system is the main thread's.
            PostMultiCommandToMainThread(
                [serial, multi]()
                {
                    if (const std::shared_ptr<QMMultiManager> current = GetMultiManagerShared())
                    {
                        current->OnTemplateApplied(serial, multi);
                    }
                });
        }
        const QMObjectPtr object = FindWorldObject(MakeObjectId(serial, 0));
        if (const std::shared_ptr<QMObjectComponentMulti> component = MultiComponentOfObject(object))
        {
            MultiConstructRequest build(ObjectIdLow(object->GetId()), multi, component, true);
            build.Execute();
        }
        ReleaseMultiOnMainThread(std::move(multi));
    }
    if (m_fields.housingCommandFlag != 0)
    {
        PostMultiCommandToMainThread(
            []()
            {
                if (IHousingAccess* housing = ServiceSlot<IHousingAccess>::GetInstalled())
                {
                    housing->SendHousingCommand0F();
                }
            });
    }
    return 1;
}

std::shared_ptr<QMMultiStatics> MultiNetworkBuildRequest::FindCurrentMulti()
{
    const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared();
    if (manager == nullptr)
    {
        return nullptr;
    }
    std::shared_ptr<QMMultiStatics> multi = manager->FindMultiForObject(MakeObjectId(m_fields.serial, 0));
    if (multi == nullptr)
    {
        return nullptr;
    }
    if (m_fields.revision == multi->GetVersion())
    {
        WorldDebugPrintf("MULTI: Ignoring multi template packet, object %u, version %u\n", m_fields.serial,
                         m_fields.revision);
        ReleaseMultiOnMainThread(std::move(multi));
        return nullptr;
    }
    return multi;
}

std::shared_ptr<QMMultiStatics> MultiNetworkBuildRequest::ParseTemplateV0()
{
    std::shared_ptr<QMMultiStatics> multi = FindCurrentMulti();
    if (multi == nullptr)
    {
        return nullptr;
    }
    WorldDebugPrintf("MULTI: Updating multi template (v0), object %u\n", m_fields.serial);
    DecodedMultiPlane plane;
    if (!DecodeMultiTemplateV0(m_fields.data.data(), m_fields.data.size(), m_fields.tileCount, plane))
    {
        // A design cut short keeps the old one, which stays asked for again.
        ReleaseMultiOnMainThread(std::move(multi));
        return nullptr;
    }
    multi->ClearForNewVersion(m_fields.revision);
    multi->AddEntryComponents(0, plane.bytes.data(), plane.bytes.size(), true);
    return multi;
}

std::shared_ptr<QMMultiStatics> MultiNetworkBuildRequest::ParseTemplateV1()
{
    std::shared_ptr<QMMultiStatics> multi = FindCurrentMulti();
    if (multi == nullptr)
    {
        return nullptr;
    }
    WorldDebugPrintf("MULTI: Updating multi template (v1), object %u\n", m_fields.serial);
    DecodedMultiPlane plane;
    if (DecodeMultiTemplateV1(m_fields.data.data(), m_fields.data.size(), plane))
    {
        multi->ClearForNewVersion(m_fields.revision);
        multi->AddEntryComponents(0, plane.bytes.data(), plane.bytes.size(), true);
    }
    return multi;
}

std::shared_ptr<QMMultiStatics> MultiNetworkBuildRequest::ParseTemplateV3()
{
    std::shared_ptr<QMMultiStatics> multi = FindCurrentMulti();
    if (multi == nullptr)
    {
        return nullptr;
    }
    WorldDebugPrintf("MULTI: Updating multi template (v3), object %u\n", m_fields.serial);
    std::vector<DecodedMultiPlane> planes;
    if (!DecodeMultiTemplateV3(m_fields.data.data(), m_fields.data.size(), planes))
    {
        // Every plane decodes before anything is cleared: a damaged design keeps the old design
        // and its version, so that the current one is asked for again.
        ReleaseMultiOnMainThread(std::move(multi));
        return nullptr;
    }
    multi->ClearForNewVersion(m_fields.revision);
    for (const DecodedMultiPlane& plane : planes)
    {
        switch (plane.kind)
        {
        case 0:
            multi->AddEntryComponents(plane.index, plane.bytes.data(), plane.bytes.size(), true);
            break;
        case 1:
            multi->AddEntryComponents(plane.index, plane.bytes.data(), plane.bytes.size(), false);
            break;
        case 2:
            multi->AddGridComponents(plane.bytes.data(), plane.bytes.size(), m_definition.get(), plane.index);
            break;
        default:
            break;
        }
    }
    const size_t count = multi->GetComponentCount();
    if (m_fields.tileCount < count)
    {
        WorldDebugPrintf("House design has too many parts in description (Expected:%u, Found:%u\n)",
                         uint32_t{m_fields.tileCount}, static_cast<uint32_t>(count));
    }
    return multi;
}
