// The filter providers the mixer offers by name: four kinds of stage processing and the capture
// of a driver's output. Providers live for the whole process; only the capture provider has
// properties of its own, which a later open of it reads.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace plat::sound
{

enum class ProviderKind
{
    Delay,
    LowPass,
    HighPass,
    ParametricEq,
    Capture,
};

class FilterProvider
{
public:
    FilterProvider(ProviderKind kind, const char* name) : m_kind(kind), m_name(name) {}
    FilterProvider(const FilterProvider&) = delete;
    FilterProvider& operator=(const FilterProvider&) = delete;

    // The provider of that exact name, or null.
    static FilterProvider* Find(const char* name);

    ProviderKind Kind() const { return m_kind; }
    const char* Name() const { return m_name; }
    // A stage processing (not the capture).
    bool IsStageProcessing() const { return m_kind != ProviderKind::Capture; }

    // "Filename" (text) and "Enabled" (int32_t) of the capture provider; false for others.
    bool Property(const char* name, void* before, const void* value, void* after);
    // The capture file to write, or "" when the capture is not enabled.
    std::string CaptureTarget() const;

private:
    const ProviderKind m_kind;
    const char* const m_name;
    mutable std::mutex m_mutex;
    std::string m_fileName;
    int32_t m_enabled = 0;
};

} // namespace plat::sound
