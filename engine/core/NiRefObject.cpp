// Reference-counted engine object base and the live-object count.
#include "engine/core/NiRefObject.h"

namespace
{
std::atomic<int32_t> s_objects{0};
}

NiRefObject::NiRefObject()
{
    s_objects.fetch_add(1, std::memory_order_relaxed);
}

NiRefObject::~NiRefObject()
{
    s_objects.fetch_sub(1, std::memory_order_relaxed);
}

void NiRefObject::DeleteThis()
{
    delete this;
}

int32_t NiRefObject::GetTotalObjectCount()
{
    return s_objects.load(std::memory_order_relaxed);
}
