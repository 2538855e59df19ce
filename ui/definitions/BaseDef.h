// The root of every definition read from a UI template file. A definition records what one XML
// element said; it is shared (never copied) between its parent, the templates that use it and
// the definition registry, so it is held only through std::shared_ptr.
#pragma once

#include <cstdint>

namespace CorvUi
{
class BaseDef
{
public:
    static constexpr int32_t kTag = 0;
    // Whether a read definition of the class is stored in the definition registry by its name.
    static constexpr bool kRegistered = false;

    virtual ~BaseDef() = default;
    BaseDef(const BaseDef&) = delete;
    BaseDef& operator=(const BaseDef&) = delete;

    // The class's number; the widget code tells a window's kind by it.
    int32_t GetTag() const { return m_tag; }

protected:
    BaseDef() = default;

    int32_t m_tag = kTag;
};
} // namespace CorvUi
