// How a geometry's vertex data is fed to a shader: per vertex stream, which data of the geometry
// travels in which element type under which semantic name and usage index. The renderer derives
// the concrete declaration (offsets, strides, the device declaration); this half holds the
// entries, the shared semantic names and the declaration built from a geometry's materials.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiObject.h"

#include <cstdint>
#include <vector>

class NiGeometry;

class NiShaderDeclaration : public NiObject
{
    NiDeclareRTTI;

public:
    // Which data of the geometry an entry carries; a kind with the top bit set names a data
    // stream of the geometry's additional geometry data.
    enum ShaderParameter : int32_t
    {
        SHADERPARAM_INVALID = -1,
        SHADERPARAM_POSITION = 0,
        SHADERPARAM_BLENDWEIGHT = 1,
        SHADERPARAM_BLENDINDICES = 2,
        SHADERPARAM_NORMAL = 3,
        SHADERPARAM_COLOR = 4,
        SHADERPARAM_TEXCOORD0 = 5,
        SHADERPARAM_TEXCOORD7 = 12,
        SHADERPARAM_TANGENT = 13,
        SHADERPARAM_BINORMAL = 14,
    };
    static constexpr uint32_t kExtraDataStreamBit = 0x80000000u;

    // The element types this half uses; the renderer defines the rest.
    enum ParameterType : uint32_t
    {
        PARAMTYPE_FLOAT2 = 1,
        PARAMTYPE_FLOAT3 = 2,
        PARAMTYPE_COLOR = 4,
        PARAMTYPE_UBYTE4 = 5,
        PARAMTYPE_NONE = 17,
    };

    // Usage codes: the index into the semantic-name table.
    enum Usage : uint32_t
    {
        USAGE_POSITION = 0,
        USAGE_BLENDWEIGHT,
        USAGE_BLENDINDICES,
        USAGE_NORMAL,
        USAGE_PSIZE,
        USAGE_TEXCOORD,
        USAGE_TANGENT,
        USAGE_BINORMAL,
        USAGE_TESSFACTOR,
        USAGE_POSITIONT,
        USAGE_COLOR,
        USAGE_FOG,
        USAGE_DEPTH,
        USAGE_SAMPLE,
        USAGE_COUNT
    };

    // A semantic list holds at most this many records and ends at the first record whose usage
    // index is kEndOfList; kUseDefaults in the first record asks for the default list.
    static constexpr uint32_t kMaxSemantics = 16;
    static constexpr uint32_t kEndOfList = 0xFFFFFFFFu;
    static constexpr uint32_t kUseDefaults = 0xFFFFFFFEu;

    struct Entry
    {
        Entry();
        uint32_t m_uiPackedOffset = 0;
        int32_t m_eInput = SHADERPARAM_INVALID;
        uint32_t m_eType = PARAMTYPE_NONE;
        NiFixedString m_kUsage;
        uint32_t m_uiUsageIndex = 0;
        uint32_t m_uiExtraData = 0;
    };

    // What a material asks for: an entry with the stream it goes to.
    struct SemanticDesc
    {
        SemanticDesc();
        uint32_t m_uiStreamIndex = 0;
        int32_t m_eInput = SHADERPARAM_INVALID;
        uint32_t m_eType = PARAMTYPE_NONE;
        NiFixedString m_kUsage;
        uint32_t m_uiUsageIndex = 0;
        uint32_t m_uiExtraData = 0;
    };

    struct Stream
    {
        // One past the highest entry index ever set.
        uint32_t m_uiEntriesInUse = 0;
        std::vector<Entry> m_kEntries;
        uint32_t m_uiStride = 0;
        // The renderer's (the first marks the stream as in use).
        uint8_t m_aucFlags[2] = {0, 0};
    };

    // The short form, for kinds 0 to 14: the semantic and usage index come from the kind.
    virtual bool SetEntry(uint32_t entryIndex, int32_t kind, uint32_t type, uint32_t stream = 0);
    virtual bool SetEntry(uint32_t stream, uint32_t entryIndex, int32_t kind, uint32_t type,
                          const NiFixedString& semantic, uint32_t usageIndex, uint32_t extraData);
    // Empties the entry (kind -1, type 17); the entries-in-use count stays.
    virtual bool RemoveEntry(uint32_t entryIndex, uint32_t stream = 0);
    virtual void MarkAsModified();

    // Empties every entry of the stream; false for a stream out of range.
    bool ClearAllEntries(uint32_t stream);
    uint32_t GetMaximumEntriesPerStream() const { return m_uiMaxEntriesPerStream; }
    uint32_t GetStreamCount() const { return m_uiStreamCount; }
    // Null out of range.
    const Entry* GetEntry(uint32_t entryIndex, uint32_t stream) const;
    uint32_t GetEntriesInUse(uint32_t stream) const;
    Stream* GetStream(uint32_t stream);
    bool IsModified() const { return m_bModified; }
    // The renderer clears the flag once it has rebuilt its device declaration.
    void ClearModified() { m_bModified = false; }

    // Builds and attaches the declaration that the geometry's materials ask for; false (the old
    // declaration kept) without a renderer, when no material states anything, or when the
    // renderer cannot create one.
    static bool CreateDeclarationForGeometry(NiGeometry* geometry);
    // The default list of a geometry: position, blend data of a partitioned skin, normal,
    // colour, texture sets, binormal and tangent, then the terminator. `semantics` holds
    // kMaxSemantics records.
    static void GetDefaultSemantics(NiGeometry* geometry, SemanticDesc* semantics);

    // The shared semantic names, by usage code; created at engine start-up.
    static const NiFixedString& GetSemanticName(uint32_t usage);
    static void CreateSemanticNames();
    static void ReleaseSemanticNames();

protected:
    NiShaderDeclaration() = default;
    // Sizes the streams, every entry new; the renderer's declaration calls it on creation.
    void AllocateStreams(uint32_t maxEntriesPerStream, uint32_t streamCount);

private:
    uint32_t m_uiMaxEntriesPerStream = 0;
    uint32_t m_uiStreamCount = 0;
    std::vector<Stream> m_kStreams;
    bool m_bModified = false;
};

NiSmartPointer(NiShaderDeclaration);
