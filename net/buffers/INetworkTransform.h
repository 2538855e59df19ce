// The one interface of every stream transform (ciphers, decompression). A connection keeps an
// outgoing and an incoming ordered list of them; state carries from one chunk to the next.
#pragma once

#include "net/buffers/BufferContainer.h"

#include <memory>

class INetworkTransform
{
public:
    // Returns the same container changed in place, a new one, or null for "nothing to pass on".
    virtual BufferContainerPtr Transform(const BufferContainerPtr& input) = 0;
    // True once the input proved malformed beyond repair; the connection then drops.
    virtual bool HasFailed() const { return false; }

protected:
    ~INetworkTransform() = default;
};

using NetworkTransformPtr = std::shared_ptr<INetworkTransform>;
