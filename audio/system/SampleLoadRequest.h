// The load of one sample file on a job thread (job kind 9, priority 5000): the file is opened
// through the package archives and kept in the request until the sound system collects it.
#pragma once

#include "files/assets/FileLoadJobRequest.h"

#include <cstdint>

namespace CorvAudio
{

class SampleLoadRequest final : public FileLoadJobRequest
{
public:
    static constexpr int32_t kJobKind = 9;
    static constexpr int32_t kPriority = 5000;

    SampleLoadRequest(int32_t fileId, uint32_t generation);
    ~SampleLoadRequest() override;

    int32_t GetFileId() const { return m_fileId; }
    // The record's generation whose use the load noted.
    uint32_t GetGeneration() const { return m_generation; }
    // Hands the request to the job threads, or, when there are none, does its work here at once.
    void Queue();
    // Its work is done and its result may be read on the main thread.
    bool IsDone() const { return m_ranHere || IsFinished(); }

private:
    int32_t m_fileId;
    uint32_t m_generation;
    bool m_ranHere = false;
};

} // namespace CorvAudio
