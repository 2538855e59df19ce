// Fuzz target: animation-set files of either body, read from memory into a set, then every look-up
// the player makes asked of it, the chains expanded and the set written back and read again.
#include "engine/animation/NiAnimationSet.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiMemory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiInit(nullptr);
        return true;
    }();
    (void)started;
    if (size > 0x100000)
    {
        return 0;
    }
    NiAnimationSetPtr set = new NiAnimationSet;
    NiMemStream input(data, static_cast<uint32_t>(size));
    set->ReadFile(input);
    set->GetFullModelPath();
    const std::vector<uint32_t> codes = set->GetSequenceCodes();
    for (size_t i = 0; i < codes.size() && i < 64; ++i)
    {
        set->GetFullSequencePath(codes[i]);
        for (size_t j = 0; j < codes.size() && j < 64; ++j)
        {
            bool exists = false;
            set->HasTransition(codes[i], codes[j], exists);
            std::vector<uint32_t> chain;
            set->ExpandChain(codes[i], codes[j], chain);
        }
    }
    set->ResolveChainDurations();
    set->FindUnusedSequenceCode();
    NiMemStream output;
    set->WriteFile(output);
    void* written = output.GetBuffer();
    NiAnimationSetPtr again = new NiAnimationSet;
    NiMemStream reread(written, output.GetSize());
    again->ReadFile(reread);
    NiFree(written);
    if (!codes.empty())
    {
        set->RemoveSequence(codes.front());
    }
    return 0;
}
