// Fixture records, their derived files and the streaming of fixture scenes.
#include "tools/assetdb/character/Fixtures.h"

#include "assetdb/database/Database.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiStream.h"
#include "engine/core/math/NiTransform.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvMemoryInputFile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace tessmor
{

namespace
{
uint8_t s_fixtureFlag = 1;
int32_t s_fixtureLodIndex = 0;
const uint8_t s_zeroDetails[kFixtureDetailsSize] = {};

uint8_t* FixtureRecord(CorvAssets::Database* db, int32_t index)
{
    return db != nullptr ? db->fixtures.Get(index) : nullptr;
}

void WriteBoxToRecord(uint8_t* record, const AxisBox& box)
{
    for (uint32_t i = 0; i < 3; ++i)
    {
        WriteRecordWord(record + kFixtureBoxOffset, i, std::bit_cast<uint32_t>(box.min[i]));
        WriteRecordWord(record + kFixtureBoxOffset, 3 + i, std::bit_cast<uint32_t>(box.max[i]));
    }
}

AxisBox ReadBoxFromRecord(const uint8_t* record)
{
    AxisBox box;
    for (uint32_t i = 0; i < 3; ++i)
    {
        box.min[i] = std::bit_cast<float>(ReadRecordWord(record + kFixtureBoxOffset, i));
        box.max[i] = std::bit_cast<float>(ReadRecordWord(record + kFixtureBoxOffset, 3 + i));
    }
    return box;
}

void SwapWord(uint8_t* word)
{
    std::swap(word[0], word[3]);
    std::swap(word[1], word[2]);
}
} // namespace

NiTexture* FixtureTextureSource::GetTexture(const char* /*name*/, NiTexture* /*excluded*/) const
{
    return nullptr;
}

void FixtureTextureSource::SetTexture(const char* /*name*/, NiTexture* /*texture*/) {}

const char* FixtureFileNameSearch::BareFileName(const char* path)
{
    const char* start = path;
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr && slash != path)
    {
        start = slash + 1;
    }
    const char* backslash = std::strrchr(path, '\\');
    if (backslash != nullptr && backslash + 1 > start)
    {
        start = backslash + 1;
    }
    return start;
}

bool FixtureFileNameSearch::GetNextSearchPath(char* buffer, size_t capacity)
{
    if (m_offered || buffer == nullptr || capacity == 0)
    {
        return false;
    }
    m_offered = true;
    const char* name = BareFileName(GetFilePath());
    const size_t length = std::min(std::strlen(name), capacity - 1);
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
    return true;
}

int32_t GetFixtureIndex(CorvAssets::Database* db, bool create, uint8_t kind, const char* name)
{
    if (db == nullptr)
    {
        return -1;
    }
    const int source = db->GetSourceIndex(name, create, kind, 0, "nif");
    if (source < 0)
    {
        return -1;
    }
    CorvAssets::SourceEntry& entry = db->sources[static_cast<size_t>(source)];
    if (entry.record >= 0)
    {
        return entry.record;
    }
    auto* record = new uint8_t[kFixtureRecordSize];
    std::memset(record, 0, kFixtureRecordSize);
    WriteRecordWord(record, 0, static_cast<uint32_t>(source));
    WriteBoxToRecord(record, AxisBox::Empty());
    entry.record = static_cast<int32_t>(db->fixtures.Count());
    AppendFixture(db, record);
    return entry.record;
}

uint32_t GetFixtureCount(CorvAssets::Database* db)
{
    return db != nullptr ? db->fixtures.Count() : 0;
}

const char* GetFixtureName(CorvAssets::Database* db, int32_t index)
{
    if (static_cast<uint32_t>(index) >= GetFixtureCount(db))
    {
        return "(INVALID FIXTURE INDEX)";
    }
    const uint8_t* record = FixtureRecord(db, index);
    if (record == nullptr)
    {
        return "(NULL FIXTURE REFERENCE)";
    }
    return db->GetSourceName(static_cast<int>(ReadRecordWord(record, 0)));
}

bool GetFixtureFileName(CorvAssets::Database* db, int32_t index, char* buffer)
{
    buffer[0] = '\0';
    const uint8_t* record = FixtureRecord(db, index);
    if (record == nullptr)
    {
        return false;
    }
    char stem[CorvAssets::Database::kSourceStemSize] = {};
    if (!db->FormatSourceStem(static_cast<int>(ReadRecordWord(record, 0)), stem))
    {
        return false;
    }
    std::snprintf(buffer, kFixtureFileNameSize, "%sfixtures/%s.nif",
                  db->GetDerivedFolder(CorvAssets::kDerivedFixtures), stem);
    return true;
}

bool GetFixtureBounds(CorvAssets::Database* db, AxisBox& box, int32_t index)
{
    const uint8_t* record = FixtureRecord(db, index);
    if (record == nullptr)
    {
        box = AxisBox::Empty();
        return false;
    }
    box = ReadBoxFromRecord(record);
    return true;
}

const uint8_t* GetFixtureDetails(CorvAssets::Database* db, int32_t index)
{
    const uint8_t* record = FixtureRecord(db, index);
    return record != nullptr ? record + kFixtureDetailsOffset : s_zeroDetails;
}

void CopyFixtureRecord(uint8_t* destination, const uint8_t* source)
{
    std::memcpy(destination, source, kFixtureRecordSize);
}

int32_t AppendFixture(CorvAssets::Database* db, uint8_t* record)
{
    return db->AppendRecord(db->fixtures, record);
}

void RequestFixtureFile(CorvAssets::Database* db, int32_t index, FileLoadJobRequest* request)
{
    if (request == nullptr)
    {
        return;
    }
    char path[kFixtureFileNameSize];
    if (static_cast<uint32_t>(index) < GetFixtureCount(db) && GetFixtureFileName(db, index, path))
    {
        db->SubmitFileRequest(request, path);
        return;
    }
    // Nothing to load: only the completion (a deleter, when the caller set one) runs.
    request->JobRequest::OnComplete();
}

void RequestFixtureFileByName(CorvAssets::Database* db, FileLoadJobRequest* request, uint8_t kind,
                              const char* name)
{
    RequestFixtureFile(db, GetFixtureIndex(db, false, kind, name), request);
}

NiAVObjectPtr& LoadFixtureScene(CorvAssets::Database* db, NiAVObjectPtr& scene, int32_t index,
                                NiTexturePalette* textures)
{
    std::unique_ptr<CorvInputFile> file;
    {
        FileLoadJobRequest request(kFixtureJobType, kFixtureJobPriority);
        RequestFixtureFile(db, index, &request);
        CorvAssets::Database::WaitForFileRequest(&request);
        request.TakeFile(file);
    }
    ReadFixtureScene(file.get(), scene, textures);
    return scene;
}

NiAVObjectPtr& LoadFixtureSceneByName(CorvAssets::Database* db, NiAVObjectPtr& scene, uint8_t kind,
                                      const char* name, NiTexturePalette* textures)
{
    return LoadFixtureScene(db, scene, GetFixtureIndex(db, false, kind, name), textures);
}

NiAVObjectPtr& ReadFixtureScene(const CorvInputFile* file, NiAVObjectPtr& scene, NiTexturePalette* textures)
{
    scene = nullptr;
    const auto* memory = dynamic_cast<const CorvMemoryInputFile*>(file);
    if (memory == nullptr || memory->GetSize64() == 0 || memory->GetSize64() > 0x7FFFFFFF ||
        memory->GetData() == nullptr)
    {
        return scene;
    }
    NiStream stream;
    stream.SetTexturePalette(textures != nullptr ? textures : new FixtureTextureSource);
    stream.SetSearchPath(new FixtureFileNameSearch);
    if (stream.Load(reinterpret_cast<const char*>(memory->GetData()), memory->GetSize()) &&
        stream.GetObjectCount() > 0)
    {
        scene = NiDynamicCast(NiAVObject, stream.GetObjectAt(0));
    }
    return scene;
}

bool DiscardFixtureFile(CorvAssets::Database* /*db*/, int32_t /*index*/, std::unique_ptr<CorvInputFile> file)
{
    file.reset();
    return false;
}

bool FixtureNeedsUpdating(CorvAssets::Database* /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildFixture(CorvAssets::Database* /*db*/, int32_t /*index*/)
{
    return false;
}

void SwapFixtureRecord(uint8_t* record)
{
    for (uint32_t word = 0; word < 4; ++word)
    {
        SwapWord(record + 4 * word);
    }
    for (uint32_t word = 0; word < 6; ++word)
    {
        SwapWord(record + kFixtureBoxOffset + 4 * word);
    }
}

void SetFixtureFlag(uint8_t flag)
{
    s_fixtureFlag = flag;
}

uint8_t GetFixtureFlag()
{
    return s_fixtureFlag;
}

void SetFixtureLodIndex(int32_t rank)
{
    s_fixtureLodIndex = rank;
}

int32_t GetFixtureLodIndex()
{
    return s_fixtureLodIndex;
}

void SetBox(AxisBox& box, float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    box.min[0] = minX;
    box.min[1] = minY;
    box.min[2] = minZ;
    box.max[0] = maxX;
    box.max[1] = maxY;
    box.max[2] = maxZ;
}

void MakeBoxEmpty(AxisBox& box)
{
    box = AxisBox::Empty();
}

void MakeBoxZero(AxisBox& box)
{
    SetBox(box, 0, 0, 0, 0, 0, 0);
}

bool IsBoxValid(const AxisBox& box)
{
    return box.IsValid();
}

void CopyBox(AxisBox& destination, const AxisBox& source)
{
    destination = source;
}

AxisBox TransformBox(const AxisBox& box, const NiTransform& transform)
{
    BoxTransform plain;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            plain.rotate[i][j] = transform.m_Rotate.GetEntry(i, j);
        }
    }
    plain.translate[0] = transform.m_Translate.x;
    plain.translate[1] = transform.m_Translate.y;
    plain.translate[2] = transform.m_Translate.z;
    plain.scale = transform.m_fScale;
    return box.Transformed(plain);
}

void BoxScreenSize(const AxisBox& box, const NiCamera& camera, float& width, float& height)
{
    BoxCamera plain;
    const NiMatrix3& rotate = camera.GetWorldRotate();
    for (int i = 0; i < 3; ++i)
    {
        plain.direction[i] = rotate.GetEntry(i, 0);
    }
    plain.position[0] = camera.GetWorldTranslate().x;
    plain.position[1] = camera.GetWorldTranslate().y;
    plain.position[2] = camera.GetWorldTranslate().z;
    const NiFrustum& frustum = camera.GetViewFrustum();
    plain.left = frustum.m_fLeft;
    plain.right = frustum.m_fRight;
    plain.top = frustum.m_fTop;
    plain.bottom = frustum.m_fBottom;
    box.ScreenSize(plain, width, height);
}

} // namespace tessmor
