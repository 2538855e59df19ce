// A job that loads one file on a disk thread: it opens the file through the file-system front
// end and, for a compressed archive entry (handed over raw), unpacks it there as well, so the
// main thread only takes the finished file. Its inner DecompressJobRequest unpacks a load's raw
// bytes on a general worker.
#pragma once

#include "core/threads/JobRequest.h"
#include "files/fs/RawEntryRequest.h"

#include <cstdint>
#include <memory>
#include <string>

class CorvInputFile;

class FileLoadJobRequest : public JobRequest, public RawEntryRequest
{
public:
    class DecompressJobRequest final : public JobRequest
    {
    public:
        DecompressJobRequest(FileLoadJobRequest* owner, int32_t jobType, int32_t priority);
        ~DecompressJobRequest() override;
        int OnComplete() override;

    private:
        FileLoadJobRequest* m_owner;
    };

    FileLoadJobRequest(int32_t jobType, int32_t priority);
    ~FileLoadJobRequest() override;

    int OnComplete() override;
    void Reset() override;

    // Stores the name and sets the lookup mode back to 0 (package archives only).
    void SetFileName(const char* name);
    void SetLookupMode(int32_t mode) { m_lookupMode = mode; }
    int32_t GetLookupMode() const { return m_lookupMode; }
    const std::string& GetFileName() const { return m_fileName; }

    // Asks for the bytes [offset, offset + length) of the file only, looked up in the given mode;
    // the path keeps at most kMaxRangePath characters. A range past the end is cut to the file; one
    // that starts past it loads nothing.
    static constexpr size_t kMaxRangePath = 127;
    void SetRange(int32_t mode, const char* path, uint32_t offset, uint32_t length);
    bool HasRange() const { return m_hasRange; }

    bool IsLoaded() const;
    // Moves the loaded file out, leaving none.
    void TakeFile(std::unique_ptr<CorvInputFile>& out);

    uint8_t* PrepareRawEntry(uint32_t unpackedSize, uint32_t storedSize, uint16_t mode) override;
    void RawEntryFailed() override;
    bool HasRawBuffer() const { return m_rawBuffer != nullptr; }

private:
    // A new memory file of the raw bytes unpacked, or null when they do not unpack exactly.
    std::unique_ptr<CorvInputFile> UnpackRaw() const;
    void FreeRaw();
    void CutToRange();

    int32_t m_lookupMode = 0;
    std::unique_ptr<uint8_t[]> m_rawBuffer;
    uint32_t m_storedSize = 0;
    uint32_t m_unpackedSize = 0;
    uint16_t m_compression = 0;
    std::unique_ptr<CorvInputFile> m_file;
    std::string m_fileName;
    uint32_t m_rangeOffset = 0;
    uint32_t m_rangeLength = 0;
    bool m_hasRange = false;
};

// Submit a request through the thread manager; false when no scheduler can take it.
bool SubmitFileLoadRequest(FileLoadJobRequest* request);
bool SubmitDecompressRequest(FileLoadJobRequest::DecompressJobRequest* request);
