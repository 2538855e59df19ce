// File loads on the disk threads.
#include "files/assets/FileLoadJobRequest.h"

#include "core/threads/ThreadManager.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/CvpArchive.h"
#include "files/fs/FileSystem.h"

#include <algorithm>
#include <new>

FileLoadJobRequest::FileLoadJobRequest(int32_t jobType, int32_t priority)
    : JobRequest(jobType, priority, JobRequest::kDisk)
{
}

FileLoadJobRequest::~FileLoadJobRequest() = default;

void FileLoadJobRequest::SetFileName(const char* name)
{
    m_fileName = name != nullptr ? name : "";
    m_lookupMode = 0;
}

void FileLoadJobRequest::SetRange(int32_t mode, const char* path, uint32_t offset, uint32_t length)
{
    m_fileName.assign(path != nullptr ? path : "");
    if (m_fileName.size() > kMaxRangePath)
        m_fileName.resize(kMaxRangePath);
    m_lookupMode = mode;
    m_rangeOffset = offset;
    m_rangeLength = length;
    m_hasRange = true;
}

void FileLoadJobRequest::CutToRange()
{
    if (!m_hasRange || !m_file)
        return;
    const uint64_t size = m_file->GetSize64();
    if (m_rangeOffset >= size)
    {
        m_file.reset();
        return;
    }
    const uint64_t length = std::min<uint64_t>(m_rangeLength, size - m_rangeOffset);
    auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(length, "FileRange"));
    if (buffer == nullptr || !m_file->Seek(m_rangeOffset, 0, kSeekStart))
    {
        FileSystem::FreeBuffer(buffer);
        m_file.reset();
        return;
    }
    m_file->Read(buffer, 1, static_cast<size_t>(length));
    const bool archive = m_file->IsArchiveFile();
    m_file = std::make_unique<CorvMemoryInputFile>(buffer, length);
    m_file->SetArchiveFile(archive);
}

uint8_t* FileLoadJobRequest::PrepareRawEntry(uint32_t unpackedSize, uint32_t storedSize, uint16_t mode)
{
    FreeRaw();
    m_rawBuffer.reset(new (std::nothrow) uint8_t[storedSize > 0 ? storedSize : 1]);
    if (!m_rawBuffer)
        return nullptr;
    m_storedSize = storedSize;
    m_unpackedSize = unpackedSize;
    m_compression = mode;
    return m_rawBuffer.get();
}

void FileLoadJobRequest::RawEntryFailed()
{
    FreeRaw();
}

void FileLoadJobRequest::FreeRaw()
{
    m_rawBuffer.reset();
    m_storedSize = 0;
    m_unpackedSize = 0;
    m_compression = 0;
}

std::unique_ptr<CorvInputFile> FileLoadJobRequest::UnpackRaw() const
{
    auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(m_unpackedSize, "Decompress"));
    if (buffer == nullptr)
        return nullptr;
    // The same unpacking as a direct open, the archive transform of mode 3 included, so both
    // roads give the same bytes; a damaged entry gives no file rather than undefined bytes.
    if (!CvpArchive::UnpackBuffer(m_rawBuffer.get(), m_storedSize, m_compression, buffer, m_unpackedSize))
    {
        FileSystem::FreeBuffer(buffer);
        return nullptr;
    }
    return std::make_unique<CorvMemoryInputFile>(buffer, m_unpackedSize);
}

int FileLoadJobRequest::OnComplete()
{
    m_file.reset(FileSystem::OpenFile(m_fileName.c_str(), m_lookupMode, this));
    if (!m_file && m_rawBuffer)
    {
        // Unpacked here or by the decompress job, an archive entry says it came from one.
        m_file = UnpackRaw();
        if (m_file)
            m_file->SetArchiveFile(true);
        FreeRaw();
    }
    CutToRange();
    return JobRequest::OnComplete();
}

void FileLoadJobRequest::Reset()
{
    m_file.reset();
    m_fileName.clear();
    m_lookupMode = 0;
    m_rangeOffset = 0;
    m_rangeLength = 0;
    m_hasRange = false;
    FreeRaw();
}

bool FileLoadJobRequest::IsLoaded() const
{
    return IsFinished() && m_file != nullptr;
}

void FileLoadJobRequest::TakeFile(std::unique_ptr<CorvInputFile>& out)
{
    out = std::move(m_file);
}

FileLoadJobRequest::DecompressJobRequest::DecompressJobRequest(FileLoadJobRequest* owner, int32_t jobType,
                                                               int32_t priority)
    : JobRequest(jobType, priority, JobRequest::kGeneral), m_owner(owner)
{
}

FileLoadJobRequest::DecompressJobRequest::~DecompressJobRequest() = default;

int FileLoadJobRequest::DecompressJobRequest::OnComplete()
{
    if (m_owner != nullptr && m_owner->m_rawBuffer)
    {
        m_owner->m_file = m_owner->UnpackRaw();
        if (m_owner->m_file)
            m_owner->m_file->SetArchiveFile(true);
        m_owner->CutToRange();
    }
    return JobRequest::OnComplete();
}

bool SubmitFileLoadRequest(FileLoadJobRequest* request)
{
    if (request == nullptr || thread_monitor::ThreadManager::GetScheduler() == nullptr)
        return false;
    request->Submit();
    return true;
}

bool SubmitDecompressRequest(FileLoadJobRequest::DecompressJobRequest* request)
{
    if (request == nullptr || thread_monitor::ThreadManager::GetScheduler() == nullptr)
        return false;
    request->Submit();
    return true;
}
