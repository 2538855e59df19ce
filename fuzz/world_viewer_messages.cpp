// Fuzz target for the world viewer's message 0xBC (world art mode): the input is a sequence of
// messages, each a 1-byte body length and the body, handed in order to one viewer, so that a
// repeated mode and a mode after a short message are both reached.
#include "net/buffers/BasicNetBuffer.h"
#include "net/core/QMNetMessage.h"
#include "render/world/QMWorldViewer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x1000)
    {
        return 0;
    }
    QMWorldViewer viewer;
    size_t at = 0;
    while (at < size)
    {
        const size_t length = data[at++];
        const size_t available = length < size - at ? length : size - at;
        std::vector<uint8_t> bytes{kWorldArtModeMessageId};
        bytes.insert(bytes.end(), data + at, data + at + available);
        at += available;
        auto buffer = std::make_shared<BasicNetBuffer>(bytes.data(), static_cast<uint32_t>(bytes.size()));
        viewer.OnWorldArtModeMessage(
            std::make_shared<QMNetMessageReceive>(buffer, 1, kWorldArtModeMessageId));
    }
    return 0;
}
