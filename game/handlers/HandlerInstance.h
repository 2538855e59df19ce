// The one instance of a message-handler class: created on first use by the start-up sequence,
// destroyed by the shutdown sequence.
#pragma once

#include <memory>

template <typename Handler> class HandlerInstance
{
public:
    static Handler* Create()
    {
        if (!Slot())
        {
            Slot() = std::make_unique<Handler>();
        }
        return Slot().get();
    }
    static Handler* Get() { return Slot().get(); }
    static void Destroy() { Slot().reset(); }

private:
    static std::unique_ptr<Handler>& Slot()
    {
        static std::unique_ptr<Handler> instance;
        return instance;
    }
};
