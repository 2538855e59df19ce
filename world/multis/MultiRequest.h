// The work of the multi-builder thread: a construct request builds a multi's tiles (first
// storing its design in the disk cache when asked), a network build request applies a design the
// server sent and builds it. The process-wide pending list decides whether a new request
// replaces, joins or yields to one already queued for the same multi.
#pragma once

#include "core/threads/WorkRequest.h"
#include "world/multis/MultiTemplates.h"

#include <cstdint>
#include <memory>

class QMMultiCollection;
class QMMultiStatics;
class QMObjectComponentMulti;
class QMNetMessageReceive;

class MultiRequest : public WorkRequest
{
public:
    static constexpr int32_t kKindConstruct = 0;
    static constexpr int32_t kKindNetworkBuild = 1;

    explicit MultiRequest(uint32_t serial) : m_serial(serial) {}

    virtual int32_t GetKind() const = 0;
    uint32_t GetSerial() const { return m_serial; }
    void Cancel() { m_cancelled.store(true); }
    bool IsCancelled() const { return m_cancelled.load(); }

    // Takes a finished request out of the pending list and deletes it.
    class MultiCompletionDeleter final : public CompletionCallback
    {
    public:
        void OnWorkComplete(WorkRequest* request) override;
        static MultiCompletionDeleter& Instance();
    };

private:
    uint32_t m_serial;
    std::atomic<bool> m_cancelled{false};
};

class MultiConstructRequest final : public MultiRequest
{
public:
    MultiConstructRequest(uint32_t serial, std::shared_ptr<QMMultiStatics> multi,
                          const std::shared_ptr<QMObjectComponentMulti>& component, bool archive);
    ~MultiConstructRequest() override;

    int Execute() override;
    int32_t GetKind() const override { return kKindConstruct; }
    bool IsArchive() const { return m_archive; }

private:
    std::shared_ptr<QMMultiStatics> m_multi;
    // Not owned: a multi object deleted while the request waits is not built.
    std::weak_ptr<QMObjectComponentMulti> m_component;
    bool m_archive;
};

class MultiNetworkBuildRequest final : public MultiRequest
{
public:
    // Main thread: reads the design and fetches the multi's collection through its component.
    explicit MultiNetworkBuildRequest(QMNetMessageReceive& message);
    explicit MultiNetworkBuildRequest(HouseDesignFields fields);
    ~MultiNetworkBuildRequest() override;

    int Execute() override;
    int32_t GetKind() const override { return kKindNetworkBuild; }
    const HouseDesignFields& GetFields() const { return m_fields; }

    // Apply the design to the house's built multi; null when the house is unknown, the version is
    // built already or (formats 1 and 3) the design is damaged.
    std::shared_ptr<QMMultiStatics> ParseTemplateV0();
    std::shared_ptr<QMMultiStatics> ParseTemplateV1();
    std::shared_ptr<QMMultiStatics> ParseTemplateV3();

private:
    std::shared_ptr<QMMultiStatics> FindCurrentMulti();

    HouseDesignFields m_fields;
    std::shared_ptr<QMMultiCollection> m_definition;
};

// Queues the request on the multi-builder thread (or runs it at once when there is none),
// applying the pending list's rules; takes ownership.
void SubmitMultiRequest(MultiRequest* request);
// Requests submitted and not finished.
size_t GetPendingMultiRequestCount();
// Waits until the multi-builder has run dry, checking every pollMs; nothing without one.
void WaitForMultiBuilderIdle(uint32_t pollMs = 100);
