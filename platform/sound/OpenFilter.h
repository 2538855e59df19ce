// A filter provider opened on a driver; the capture provider's holds the writer of its file.
#pragma once

#include "platform/sound/CaptureWriter.h"

#include <memory>

namespace plat::sound
{

class FilterProvider;
class MixDriver;

class OpenFilter
{
public:
    OpenFilter(FilterProvider& provider, MixDriver& driver, std::unique_ptr<CaptureWriter> capture)
        : m_provider(provider), m_driver(driver), m_capture(std::move(capture))
    {
    }

    FilterProvider& Provider() const { return m_provider; }
    MixDriver& Driver() const { return m_driver; }
    CaptureWriter* Capture() const { return m_capture.get(); }

private:
    FilterProvider& m_provider;
    MixDriver& m_driver;
    std::unique_ptr<CaptureWriter> m_capture;
};

} // namespace plat::sound
