// One value a shader exposes to programs and tools: its kind, flags, current value, an optional
// range, and for textures a slot number and a texture name. Shader descriptions hold such entries;
// the fragment material takes the byte size of a kind from GetValueSize.
#pragma once

#include "engine/core/NiShaderDescBase.h"

#include <cstdint>

class NiColor;
class NiColorA;
class NiMatrix3;
class NiPoint3;

class NiShaderAttributeEntry : public NiShaderDescBase
{
public:
    enum Kind : uint32_t
    {
        KIND_NONE = 0,
        KIND_BOOL = 1,
        KIND_STRING = 2,
        KIND_UNSIGNED_INT = 3,
        KIND_FLOAT = 4,
        KIND_POINT2 = 5,
        KIND_POINT3 = 6,
        KIND_POINT4 = 7,
        KIND_MATRIX3 = 8,
        KIND_MATRIX4 = 9,
        KIND_COLOR = 10,
        KIND_TEXTURE = 11,
        KIND_ARRAY = 14,
    };
    static constexpr uint32_t kFlagRanged = 0x1;
    static constexpr uint32_t kFlagBit1 = 0x2;

    NiShaderAttributeEntry();
    ~NiShaderAttributeEntry() override;

    // Name, description, value, range, texture and flags of the other entry; the secondary name
    // is not copied.
    virtual void CopyFrom(const NiShaderAttributeEntry& other);

    // Bytes of one value of a kind; 0 for kinds without a fixed size.
    static uint32_t GetValueSize(uint32_t kind);

    uint32_t GetKind() const { return m_uiKind; }
    uint32_t GetFlags() const { return m_uiFlags; }
    void SetFlags(uint32_t flags) { m_uiFlags = flags; }
    bool IsRanged() const { return (m_uiFlags & kFlagRanged) != 0; }
    void SetRanged(bool ranged) { SetFlag(kFlagRanged, ranged); }
    bool GetFlagBit1() const { return (m_uiFlags & kFlagBit1) != 0; }
    void SetFlagBit1(bool on) { SetFlag(kFlagBit1, on); }

    void SetBool(bool value);
    // A null or empty text leaves no copy.
    void SetString(const char* text);
    void SetUnsignedInt(uint32_t value);
    void SetFloat(float value);
    void SetPoint2(const float* value);
    void SetPoint3(const NiPoint3& value);
    void SetPoint4(const float* value);
    void SetMatrix3(const NiMatrix3& value);
    // Sixteen floats, row by row.
    void SetMatrix4(const float* value);
    void SetColor(const NiColor& value);
    void SetColorA(const NiColorA& value);
    void SetTexture(uint32_t slot, const char* textureName);
    // Copies count times size bytes; false (entry unchanged) when that product overflows or the
    // data is missing.
    bool SetArray(const void* data, uint32_t elementKind, uint32_t elementSize, uint32_t count);

    bool GetBool(bool& value) const;
    // The entry's own copy, null when the text was empty.
    bool GetString(const char*& text) const;
    bool GetUnsignedInt(uint32_t& value) const;
    bool GetFloat(float& value) const;
    bool GetPoint2(float* value) const;
    bool GetPoint3(NiPoint3& value) const;
    bool GetPoint4(float* value) const;
    bool GetMatrix3(NiMatrix3& value) const;
    bool GetMatrix4(float* value) const;
    bool GetColor(NiColor& value) const;
    bool GetColorA(NiColorA& value) const;
    bool GetTexture(uint32_t& slot, const char*& textureName) const;
    bool GetArray(void* destination, uint32_t destinationSize) const;
    bool GetArrayInfo(uint32_t& elementKind, uint32_t& elementSize, uint32_t& count) const;

    // Ranges, one pair per kind that has one; false on an entry of another kind. The unsigned
    // form also serves string entries, and its GetRange answers only while the entry is ranged.
    bool SetRange(uint32_t first, uint32_t second);
    bool GetRange(uint32_t& first, uint32_t& second) const;
    bool SetRange(float first, float second);
    bool GetRange(float& first, float& second) const;
    bool SetRange(const float (&first)[2], const float (&second)[2]);
    bool GetRange(float (&first)[2], float (&second)[2]) const;
    bool SetRange(const NiPoint3& first, const NiPoint3& second);
    bool GetRange(NiPoint3& first, NiPoint3& second) const;
    bool SetRange(const float (&first)[4], const float (&second)[4]);
    bool GetRange(float (&first)[4], float (&second)[4]) const;
    // Accepts only four components.
    bool SetRange(const float* first, const float* second, uint32_t components);
    bool GetRange(float* first, float* second, uint32_t components) const;
    bool SetRange(const NiColor& first, const NiColor& second);
    bool GetRange(NiColor& first, NiColor& second) const;
    bool SetRange(const NiColorA& first, const NiColorA& second);
    bool GetRange(NiColorA& first, NiColorA& second) const;
    // Both bound arrays of an array entry of that element size and count; a missing array clears
    // both bounds.
    bool SetArrayRange(uint32_t elementSize, uint32_t count, const void* first, const void* second);
    bool GetArrayRange(void* first, void* second, uint32_t destinationSize) const;

    void SetSecondaryName(const char* name);
    // The secondary name, else the name, else the empty text.
    const char* GetSecondaryName() const;

private:
    void SetFlag(uint32_t bit, bool on) { m_uiFlags = on ? (m_uiFlags | bit) : (m_uiFlags & ~bit); }
    // Releases the storage of the old kind when the kind differs, then takes the new kind.
    void ChangeKind(uint32_t kind);
    void ReleaseKindStorage();
    void ReleaseArrayBounds();
    void StoreWords(uint32_t kind, const void* words, uint32_t count);
    bool LoadWords(uint32_t kind, void* words, uint32_t count) const;
    bool SetVectorRange(uint32_t kind, const float* first, const float* second, uint32_t count);
    bool GetVectorRange(uint32_t kind, float* first, float* second, uint32_t count) const;
    uint32_t GetArrayBytes() const { return m_uiSize * m_auiValue[2]; }

    uint32_t m_uiKind = KIND_NONE;
    uint32_t m_uiFlags = 0;
    // Word 1 and 2 of an array entry hold its element kind and size.
    uint32_t m_auiValue[16] = {};
    // The string copy or the array's element data.
    void* m_pvData = nullptr;
    uint32_t m_uiSize = 0;
    uint32_t m_auiFirst[16] = {};
    uint32_t m_auiSecond[16] = {};
    void* m_pvFirst = nullptr;
    void* m_pvSecond = nullptr;
    char* m_pcTextureName = nullptr;
    uint32_t m_uiTextureNameRoom = 0;
    char* m_pcSecondaryName = nullptr;
};

NiSmartPointer(NiShaderAttributeEntry);
