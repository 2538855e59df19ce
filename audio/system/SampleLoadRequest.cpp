// Sample loads as disk jobs, done in place when no job thread exists.
#include "audio/system/SampleLoadRequest.h"

namespace CorvAudio
{

SampleLoadRequest::SampleLoadRequest(int32_t fileId, uint32_t generation)
    : FileLoadJobRequest(kJobKind, kPriority), m_fileId(fileId), m_generation(generation)
{
}

SampleLoadRequest::~SampleLoadRequest() = default;

void SampleLoadRequest::Queue()
{
    if (!SubmitFileLoadRequest(this))
    {
        // Without job threads a queued load would never finish and every wait for it would hang.
        OnComplete();
        m_ranHere = true;
    }
}

} // namespace CorvAudio
