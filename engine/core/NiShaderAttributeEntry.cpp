// Shader attribute entries. Values live in a 16-word area laid out by kind; strings and arrays
// are heap copies the entry owns, released whenever the kind changes.
#include "engine/core/NiShaderAttributeEntry.h"

#include "engine/core/NiMemory.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

#include <cstring>
#include <new>

namespace
{
void* CopyBlock(const void* data, uint32_t bytes)
{
    void* block = NiMalloc(bytes == 0 ? 1 : bytes);
    if (bytes != 0)
    {
        std::memcpy(block, data, bytes);
    }
    return block;
}
} // namespace

NiShaderAttributeEntry::NiShaderAttributeEntry() = default;

NiShaderAttributeEntry::~NiShaderAttributeEntry()
{
    ReleaseKindStorage();
    NiFree(m_pcTextureName);
    ::operator delete(m_pcSecondaryName);
}

uint32_t NiShaderAttributeEntry::GetValueSize(uint32_t kind)
{
    switch (kind)
    {
    case KIND_BOOL:
        return 1;
    case KIND_UNSIGNED_INT:
    case KIND_FLOAT:
        return 4;
    case KIND_POINT2:
        return 8;
    case KIND_POINT3:
        return 12;
    case KIND_POINT4:
    case KIND_COLOR:
        return 16;
    case KIND_MATRIX3:
        return 36;
    case KIND_MATRIX4:
        return 64;
    default:
        return 0;
    }
}

void NiShaderAttributeEntry::ReleaseArrayBounds()
{
    NiFree(m_pvFirst);
    NiFree(m_pvSecond);
    m_pvFirst = nullptr;
    m_pvSecond = nullptr;
}

void NiShaderAttributeEntry::ReleaseKindStorage()
{
    if (m_uiKind == KIND_STRING || m_uiKind == KIND_ARRAY)
    {
        NiFree(m_pvData);
        m_pvData = nullptr;
        m_uiSize = 0;
        ReleaseArrayBounds();
    }
}

void NiShaderAttributeEntry::ChangeKind(uint32_t kind)
{
    if (kind == m_uiKind)
    {
        return;
    }
    ReleaseKindStorage();
    m_uiKind = kind;
}

void NiShaderAttributeEntry::StoreWords(uint32_t kind, const void* words, uint32_t count)
{
    ChangeKind(kind);
    std::memcpy(m_auiValue, words, count * sizeof(uint32_t));
}

bool NiShaderAttributeEntry::LoadWords(uint32_t kind, void* words, uint32_t count) const
{
    if (m_uiKind != kind)
    {
        return false;
    }
    std::memcpy(words, m_auiValue, count * sizeof(uint32_t));
    return true;
}

void NiShaderAttributeEntry::SetBool(bool value)
{
    ChangeKind(KIND_BOOL);
    reinterpret_cast<uint8_t*>(m_auiValue)[0] = value ? 1 : 0;
}

void NiShaderAttributeEntry::SetString(const char* text)
{
    ChangeKind(KIND_STRING);
    if (text == nullptr || text[0] == '\0')
    {
        NiFree(m_pvData);
        m_pvData = nullptr;
        m_uiSize = 0;
        return;
    }
    const size_t length = std::strlen(text);
    if (m_pvData == nullptr || length >= m_uiSize)
    {
        NiFree(m_pvData);
        m_pvData = NiMalloc(length + 1);
        m_uiSize = static_cast<uint32_t>(length + 1);
    }
    std::memcpy(m_pvData, text, length + 1);
}

void NiShaderAttributeEntry::SetUnsignedInt(uint32_t value)
{
    StoreWords(KIND_UNSIGNED_INT, &value, 1);
}

void NiShaderAttributeEntry::SetFloat(float value)
{
    StoreWords(KIND_FLOAT, &value, 1);
}

void NiShaderAttributeEntry::SetPoint2(const float* value)
{
    StoreWords(KIND_POINT2, value, 2);
}

void NiShaderAttributeEntry::SetPoint3(const NiPoint3& value)
{
    const float words[3] = {value.x, value.y, value.z};
    StoreWords(KIND_POINT3, words, 3);
}

void NiShaderAttributeEntry::SetPoint4(const float* value)
{
    StoreWords(KIND_POINT4, value, 4);
}

void NiShaderAttributeEntry::SetMatrix3(const NiMatrix3& value)
{
    ChangeKind(KIND_MATRIX3);
    float* words = reinterpret_cast<float*>(m_auiValue);
    for (unsigned int row = 0; row < 3; ++row)
    {
        for (unsigned int col = 0; col < 3; ++col)
        {
            words[row * 4 + col] = value.GetEntry(row, col);
        }
    }
}

void NiShaderAttributeEntry::SetMatrix4(const float* value)
{
    StoreWords(KIND_MATRIX4, value, 16);
}

void NiShaderAttributeEntry::SetColor(const NiColor& value)
{
    const float words[4] = {value.r, value.g, value.b, 1.0f};
    StoreWords(KIND_COLOR, words, 4);
}

void NiShaderAttributeEntry::SetColorA(const NiColorA& value)
{
    const float words[4] = {value.r, value.g, value.b, value.a};
    StoreWords(KIND_COLOR, words, 4);
}

void NiShaderAttributeEntry::SetTexture(uint32_t slot, const char* textureName)
{
    ChangeKind(KIND_TEXTURE);
    m_auiValue[0] = slot;
    NiFree(m_pcTextureName);
    m_pcTextureName = nullptr;
    m_uiTextureNameRoom = 0;
    if (textureName != nullptr && textureName[0] != '\0')
    {
        const uint32_t room = static_cast<uint32_t>(std::strlen(textureName) + 1);
        m_pcTextureName = static_cast<char*>(CopyBlock(textureName, room));
        m_uiTextureNameRoom = room;
    }
}

bool NiShaderAttributeEntry::SetArray(const void* data, uint32_t elementKind, uint32_t elementSize,
                                      uint32_t count)
{
    // Sizes come from shader descriptions: a product past 32 bits is refused, not wrapped.
    const uint64_t bytes = static_cast<uint64_t>(elementSize) * count;
    if (bytes > 0xFFFFFFFFu || (data == nullptr && bytes != 0))
    {
        return false;
    }
    ChangeKind(KIND_ARRAY);
    const bool sameShape = m_pvData != nullptr && elementSize == m_auiValue[2] && count == m_uiSize;
    if (m_pvData == nullptr || GetArrayBytes() < bytes)
    {
        NiFree(m_pvData);
        m_pvData = NiMalloc(bytes == 0 ? 1 : static_cast<size_t>(bytes));
    }
    // Bounds of another shape could not be read back at the new size.
    if (!sameShape)
    {
        ReleaseArrayBounds();
    }
    if (bytes != 0)
    {
        std::memcpy(m_pvData, data, static_cast<size_t>(bytes));
    }
    m_auiValue[1] = elementKind;
    m_auiValue[2] = elementSize;
    m_uiSize = count;
    return true;
}

bool NiShaderAttributeEntry::GetBool(bool& value) const
{
    if (m_uiKind != KIND_BOOL)
    {
        return false;
    }
    value = reinterpret_cast<const uint8_t*>(m_auiValue)[0] != 0;
    return true;
}

bool NiShaderAttributeEntry::GetString(const char*& text) const
{
    if (m_uiKind != KIND_STRING)
    {
        return false;
    }
    text = static_cast<const char*>(m_pvData);
    return true;
}

bool NiShaderAttributeEntry::GetUnsignedInt(uint32_t& value) const
{
    return LoadWords(KIND_UNSIGNED_INT, &value, 1);
}

bool NiShaderAttributeEntry::GetFloat(float& value) const
{
    return LoadWords(KIND_FLOAT, &value, 1);
}

bool NiShaderAttributeEntry::GetPoint2(float* value) const
{
    return LoadWords(KIND_POINT2, value, 2);
}

bool NiShaderAttributeEntry::GetPoint3(NiPoint3& value) const
{
    float words[3];
    if (!LoadWords(KIND_POINT3, words, 3))
    {
        return false;
    }
    value = NiPoint3(words[0], words[1], words[2]);
    return true;
}

bool NiShaderAttributeEntry::GetPoint4(float* value) const
{
    return LoadWords(KIND_POINT4, value, 4);
}

bool NiShaderAttributeEntry::GetMatrix3(NiMatrix3& value) const
{
    if (m_uiKind != KIND_MATRIX3)
    {
        return false;
    }
    const float* words = reinterpret_cast<const float*>(m_auiValue);
    for (unsigned int row = 0; row < 3; ++row)
    {
        for (unsigned int col = 0; col < 3; ++col)
        {
            value.SetEntry(row, col, words[row * 4 + col]);
        }
    }
    return true;
}

bool NiShaderAttributeEntry::GetMatrix4(float* value) const
{
    return LoadWords(KIND_MATRIX4, value, 16);
}

bool NiShaderAttributeEntry::GetColor(NiColor& value) const
{
    float words[3];
    if (!LoadWords(KIND_COLOR, words, 3))
    {
        return false;
    }
    value = NiColor(words[0], words[1], words[2]);
    return true;
}

bool NiShaderAttributeEntry::GetColorA(NiColorA& value) const
{
    float words[4];
    if (!LoadWords(KIND_COLOR, words, 4))
    {
        return false;
    }
    value = NiColorA(words[0], words[1], words[2], words[3]);
    return true;
}

bool NiShaderAttributeEntry::GetTexture(uint32_t& slot, const char*& textureName) const
{
    if (m_uiKind != KIND_TEXTURE)
    {
        return false;
    }
    slot = m_auiValue[0];
    textureName = m_pcTextureName;
    return true;
}

bool NiShaderAttributeEntry::GetArray(void* destination, uint32_t destinationSize) const
{
    if (m_uiKind != KIND_ARRAY || m_pvData == nullptr || destination == nullptr ||
        destinationSize < GetArrayBytes())
    {
        return false;
    }
    std::memcpy(destination, m_pvData, GetArrayBytes());
    return true;
}

bool NiShaderAttributeEntry::GetArrayInfo(uint32_t& elementKind, uint32_t& elementSize, uint32_t& count) const
{
    if (m_uiKind != KIND_ARRAY)
    {
        return false;
    }
    elementKind = m_auiValue[1];
    elementSize = m_auiValue[2];
    count = m_uiSize;
    return true;
}

bool NiShaderAttributeEntry::SetRange(uint32_t first, uint32_t second)
{
    if (m_uiKind != KIND_UNSIGNED_INT && m_uiKind != KIND_STRING)
    {
        return false;
    }
    m_auiFirst[0] = first;
    m_auiSecond[0] = second;
    return true;
}

bool NiShaderAttributeEntry::GetRange(uint32_t& first, uint32_t& second) const
{
    if ((m_uiKind != KIND_UNSIGNED_INT && m_uiKind != KIND_STRING) || !IsRanged())
    {
        return false;
    }
    first = m_auiFirst[0];
    second = m_auiSecond[0];
    return true;
}

bool NiShaderAttributeEntry::SetVectorRange(uint32_t kind, const float* first, const float* second,
                                            uint32_t count)
{
    if (m_uiKind != kind)
    {
        return false;
    }
    std::memcpy(m_auiFirst, first, count * sizeof(float));
    std::memcpy(m_auiSecond, second, count * sizeof(float));
    return true;
}

bool NiShaderAttributeEntry::GetVectorRange(uint32_t kind, float* first, float* second, uint32_t count) const
{
    if (m_uiKind != kind)
    {
        return false;
    }
    std::memcpy(first, m_auiFirst, count * sizeof(float));
    std::memcpy(second, m_auiSecond, count * sizeof(float));
    return true;
}

bool NiShaderAttributeEntry::SetRange(float first, float second)
{
    return SetVectorRange(KIND_FLOAT, &first, &second, 1);
}

bool NiShaderAttributeEntry::GetRange(float& first, float& second) const
{
    return GetVectorRange(KIND_FLOAT, &first, &second, 1);
}

bool NiShaderAttributeEntry::SetRange(const float (&first)[2], const float (&second)[2])
{
    return SetVectorRange(KIND_POINT2, first, second, 2);
}

bool NiShaderAttributeEntry::GetRange(float (&first)[2], float (&second)[2]) const
{
    return GetVectorRange(KIND_POINT2, first, second, 2);
}

bool NiShaderAttributeEntry::SetRange(const NiPoint3& first, const NiPoint3& second)
{
    const float a[3] = {first.x, first.y, first.z};
    const float b[3] = {second.x, second.y, second.z};
    return SetVectorRange(KIND_POINT3, a, b, 3);
}

bool NiShaderAttributeEntry::GetRange(NiPoint3& first, NiPoint3& second) const
{
    float a[3];
    float b[3];
    if (!GetVectorRange(KIND_POINT3, a, b, 3))
    {
        return false;
    }
    first = NiPoint3(a[0], a[1], a[2]);
    second = NiPoint3(b[0], b[1], b[2]);
    return true;
}

bool NiShaderAttributeEntry::SetRange(const float (&first)[4], const float (&second)[4])
{
    return SetVectorRange(KIND_POINT4, first, second, 4);
}

bool NiShaderAttributeEntry::GetRange(float (&first)[4], float (&second)[4]) const
{
    return GetVectorRange(KIND_POINT4, first, second, 4);
}

bool NiShaderAttributeEntry::SetRange(const float* first, const float* second, uint32_t components)
{
    return components == 4 && SetVectorRange(KIND_POINT4, first, second, 4);
}

bool NiShaderAttributeEntry::GetRange(float* first, float* second, uint32_t components) const
{
    return components == 4 && GetVectorRange(KIND_POINT4, first, second, 4);
}

bool NiShaderAttributeEntry::SetRange(const NiColor& first, const NiColor& second)
{
    const float a[4] = {first.r, first.g, first.b, 1.0f};
    const float b[4] = {second.r, second.g, second.b, 1.0f};
    return SetVectorRange(KIND_COLOR, a, b, 4);
}

bool NiShaderAttributeEntry::GetRange(NiColor& first, NiColor& second) const
{
    float a[4];
    float b[4];
    if (!GetVectorRange(KIND_COLOR, a, b, 4))
    {
        return false;
    }
    first = NiColor(a[0], a[1], a[2]);
    second = NiColor(b[0], b[1], b[2]);
    return true;
}

bool NiShaderAttributeEntry::SetRange(const NiColorA& first, const NiColorA& second)
{
    const float a[4] = {first.r, first.g, first.b, first.a};
    const float b[4] = {second.r, second.g, second.b, second.a};
    return SetVectorRange(KIND_COLOR, a, b, 4);
}

bool NiShaderAttributeEntry::GetRange(NiColorA& first, NiColorA& second) const
{
    float a[4];
    float b[4];
    if (!GetVectorRange(KIND_COLOR, a, b, 4))
    {
        return false;
    }
    first = NiColorA(a[0], a[1], a[2], a[3]);
    second = NiColorA(b[0], b[1], b[2], b[3]);
    return true;
}

bool NiShaderAttributeEntry::SetArrayRange(uint32_t elementSize, uint32_t count, const void* first,
                                           const void* second)
{
    if (m_uiKind != KIND_ARRAY || elementSize != m_auiValue[2] || count != m_uiSize)
    {
        return false;
    }
    ReleaseArrayBounds();
    if (first != nullptr && second != nullptr)
    {
        m_pvFirst = CopyBlock(first, GetArrayBytes());
        m_pvSecond = CopyBlock(second, GetArrayBytes());
    }
    return true;
}

bool NiShaderAttributeEntry::GetArrayRange(void* first, void* second, uint32_t destinationSize) const
{
    if (m_uiKind != KIND_ARRAY || m_pvFirst == nullptr || m_pvSecond == nullptr || first == nullptr ||
        second == nullptr || destinationSize < GetArrayBytes())
    {
        return false;
    }
    std::memcpy(first, m_pvFirst, GetArrayBytes());
    std::memcpy(second, m_pvSecond, GetArrayBytes());
    return true;
}

void NiShaderAttributeEntry::SetSecondaryName(const char* name)
{
    ::operator delete(m_pcSecondaryName);
    m_pcSecondaryName = nullptr;
    if (name != nullptr && name[0] != '\0')
    {
        const size_t room = std::strlen(name) + 1;
        m_pcSecondaryName = static_cast<char*>(::operator new(room));
        std::memcpy(m_pcSecondaryName, name, room);
    }
}

const char* NiShaderAttributeEntry::GetSecondaryName() const
{
    if (m_pcSecondaryName != nullptr)
    {
        return m_pcSecondaryName;
    }
    return GetName() != nullptr ? GetName() : "";
}

void NiShaderAttributeEntry::CopyFrom(const NiShaderAttributeEntry& other)
{
    if (&other == this)
    {
        return;
    }
    SetName(other.GetName());
    SetDescription(other.GetDescription());
    ReleaseKindStorage();
    NiFree(m_pcTextureName);
    m_pcTextureName = nullptr;
    m_uiTextureNameRoom = 0;
    m_uiKind = other.m_uiKind;
    m_uiFlags = other.m_uiFlags;
    switch (m_uiKind)
    {
    case KIND_BOOL:
    case KIND_UNSIGNED_INT:
    case KIND_FLOAT:
    case KIND_POINT2:
    case KIND_POINT3:
    case KIND_POINT4:
    case KIND_MATRIX3:
    case KIND_MATRIX4:
    case KIND_COLOR:
        std::memcpy(m_auiValue, other.m_auiValue, sizeof(m_auiValue));
        break;
    case KIND_STRING:
        SetString(static_cast<const char*>(other.m_pvData));
        break;
    case KIND_TEXTURE:
        SetTexture(other.m_auiValue[0], other.m_pcTextureName);
        break;
    case KIND_ARRAY:
        if (other.m_pvData != nullptr)
        {
            SetArray(other.m_pvData, other.m_auiValue[1], other.m_auiValue[2], other.m_uiSize);
            if (other.m_pvFirst != nullptr && other.m_pvSecond != nullptr)
            {
                SetArrayRange(other.m_auiValue[2], other.m_uiSize, other.m_pvFirst, other.m_pvSecond);
            }
        }
        break;
    default:
        break;
    }
    switch (m_uiKind)
    {
    case KIND_STRING:
    case KIND_UNSIGNED_INT:
    case KIND_FLOAT:
    case KIND_POINT2:
    case KIND_POINT3:
    case KIND_POINT4:
    case KIND_COLOR:
        std::memcpy(m_auiFirst, other.m_auiFirst, sizeof(m_auiFirst));
        std::memcpy(m_auiSecond, other.m_auiSecond, sizeof(m_auiSecond));
        break;
    default:
        break;
    }
}
