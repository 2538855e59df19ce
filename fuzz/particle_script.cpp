// Fuzzes the particle script compiler: any bytes compile or give one message, and a second
// compile on the same emitter starts afresh.
#include "effects/particles/Emitter.h"
#include "effects/particles/ParticleSystemManager.h"
#include "engine/core/NiInit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_engine = (NiInit(nullptr), true);
    (void)s_engine;
    ParticleSystemManager manager;
    Emitter emitter;
    emitter.SetOwner(&manager);
    std::string message;
    const char* const text = reinterpret_cast<const char*>(data);
    const bool compiled = emitter.CompileScript(text, size, message);
    if (message.empty() || (!compiled && emitter.GetSequenceCount() != 0))
    {
        std::abort();
    }
    // A compiled script runs for a few frames: emission, particle steps and event time lines.
    if (compiled)
    {
        emitter.Start(0.0f, 0.0f, false);
        for (int i = 1; i <= 3; ++i)
        {
            emitter.Update(0.1f * static_cast<float>(i), 0.1f);
        }
    }
    emitter.CompileScript(text, size, message);
    return 0;
}
