// The status of an item or corpse: a value and a text that other subsystems keep there.
#pragma once

#include "world/objects/QMObjectComponentObjectStatus.h"

#include <string>

class QMObjectComponentItemStatus final : public QMObjectComponentObjectStatus
{
public:
    int32_t GetStatusKind() const override { return kStatusItem; }

    uint32_t GetValue() const { return m_value; }
    void SetValue(uint32_t value) { m_value = value; }
    const std::u16string& GetText() const { return m_text; }
    void SetText(std::u16string text) { m_text = std::move(text); }

private:
    uint32_t m_value = 0;
    std::u16string m_text;
};
