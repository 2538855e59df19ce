// JPEG XR coding over jxrlib. jxrlib's own memory stream reports its current position, which the
// container writer moves back to patch its header, and jxrlib's encoder goes on after a write
// fails at the buffer's end; so both directions use a stream of ours over the caller's bytes that
// remembers the furthest byte written and any write past the capacity. Before jxrlib decodes, the
// container and the stream's header are checked against what the encoder writes, since jxrlib
// asserts on some malformed ones; the decode itself runs in a child process, since no header
// check vouches for the coded data. This file compiles alone: jxrlib's headers define macros (min,
// max, Call, Test) that must not reach other sources.
#include "tools/assetdb/zones/JpegXr.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C"
{
#include <JXRGlue.h>
}
#undef min
#undef max

namespace tessmor
{
namespace
{
// The stream over the caller's buffer. jxrlib calls back with the WMPStream pointer, which is the
// first member, so the callbacks find the rest. The buffer fields mirror a jxrlib memory stream:
// cbBuf is the capacity, cbCur the position and cbBufCount the furthest byte written.
struct BufferStream
{
    WMPStream stream;
    bool writable = false;
    // Set by a write past the capacity: jxrlib's encoder goes on after some failed writes and
    // reports success with the image cut short.
    bool overrun = false;
};

BufferStream* Self(WMPStream* stream)
{
    return reinterpret_cast<BufferStream*>(stream);
}

ERR StreamClose(WMPStream** stream)
{
    // The stream lives with the caller; jxrlib's releases only let go of it.
    if (stream != nullptr)
        *stream = nullptr;
    return WMP_errSuccess;
}

Bool StreamEnd(WMPStream* stream)
{
    return stream->state.buf.cbCur >= stream->state.buf.cbBuf;
}

ERR StreamRead(WMPStream* stream, void* bytes, size_t count)
{
    // The decoder reads whole packets ahead and expects a read across the end to succeed with
    // what is there; the rest reads as zeros, so nothing stale reaches it.
    auto& buf = stream->state.buf;
    const size_t available = buf.cbCur < buf.cbBuf ? buf.cbBuf - buf.cbCur : 0;
    const size_t taken = count < available ? count : available;
    if (taken != 0)
        std::memcpy(bytes, buf.pbBuf + buf.cbCur, taken);
    if (count > taken)
        std::memset(static_cast<uint8_t*>(bytes) + taken, 0, count - taken);
    buf.cbCur += taken;
    return WMP_errSuccess;
}

ERR StreamWrite(WMPStream* stream, const void* bytes, size_t count)
{
    auto& buf = stream->state.buf;
    if (!Self(stream)->writable)
        return WMP_errFileIO;
    if (count > buf.cbBuf || buf.cbCur > buf.cbBuf - count)
    {
        Self(stream)->overrun = true;
        return WMP_errBufferOverflow;
    }
    if (count != 0)
        std::memcpy(buf.pbBuf + buf.cbCur, bytes, count);
    buf.cbCur += count;
    if (buf.cbCur > buf.cbBufCount)
        buf.cbBufCount = buf.cbCur;
    return WMP_errSuccess;
}

ERR StreamSetPos(WMPStream* stream, size_t position)
{
    // A position past the end is kept: reads there give zeros and writes fail.
    stream->state.buf.cbCur = position;
    return WMP_errSuccess;
}

ERR StreamGetPos(WMPStream* stream, size_t* position)
{
    *position = stream->state.buf.cbCur;
    return WMP_errSuccess;
}

void OpenBufferStream(BufferStream& self, uint8_t* bytes, size_t size, bool writable)
{
    std::memset(&self.stream, 0, sizeof self.stream);
    self.stream.state.buf.pbBuf = bytes;
    self.stream.state.buf.cbBuf = size;
    self.stream.fMem = TRUE;
    self.stream.Close = StreamClose;
    self.stream.EOS = StreamEnd;
    self.stream.Read = StreamRead;
    self.stream.Write = StreamWrite;
    self.stream.SetPos = StreamSetPos;
    self.stream.GetPos = StreamGetPos;
    self.writable = writable;
    self.overrun = false;
}

// The codec factory and one codec from it, released in the reverse order however the work ends.
struct CodecFactory
{
    PKCodecFactory* factory = nullptr;
    ~CodecFactory()
    {
        if (factory != nullptr)
            factory->Release(&factory);
    }
    bool Create() { return !Failed(PKCreateCodecFactory(&factory, WMP_SDK_VERSION)) && factory != nullptr; }
};

struct Encoder
{
    PKImageEncode* codec = nullptr;
    ~Encoder()
    {
        if (codec != nullptr)
            codec->Release(&codec);
    }
};

struct Decoder
{
    PKImageDecode* codec = nullptr;
    ~Decoder()
    {
        if (codec != nullptr)
            codec->Release(&codec);
    }
};

// The pixel formats the encoder writes: N channels coded apart, or RGB.
struct PixelFormat
{
    const GUID* guid;
    int32_t bytes;
    // How the encoder codes it: the decoder's output colour format and the stream's own.
    COLORFORMAT output;
    COLORFORMAT coded;
};

const PixelFormat kChannelFormats[] = {
    {&GUID_PKPixelFormat8bppGray, 1, Y_ONLY, Y_ONLY},
    {&GUID_PKPixelFormat24bpp3Channels, 3, NCOMPONENT, NCOMPONENT},
    {&GUID_PKPixelFormat32bpp4Channels, 4, NCOMPONENT, NCOMPONENT},
    {&GUID_PKPixelFormat40bpp5Channels, 5, NCOMPONENT, NCOMPONENT},
    {&GUID_PKPixelFormat48bpp6Channels, 6, NCOMPONENT, NCOMPONENT},
    {&GUID_PKPixelFormat56bpp7Channels, 7, NCOMPONENT, NCOMPONENT},
    {&GUID_PKPixelFormat64bpp8Channels, 8, NCOMPONENT, NCOMPONENT},
    {&GUID_PKPixelFormat24bppRGB, 3, CF_RGB, YUV_422},
};

const PixelFormat* EncodeFormat(int32_t channels, bool rgb)
{
    if (rgb)
        return channels == 3 ? &kChannelFormats[7] : nullptr;
    if (channels == 1)
        return &kChannelFormats[0];
    if (channels >= 3 && channels <= 8)
        return &kChannelFormats[channels - 2];
    return nullptr;
}

// The container's directory must be the one the encoder writes: jxrlib asserts, and so aborts the
// process, on a transformation value past its table or a metadata entry of an unexpected type.
// One directory of known image entries, each inside the data, and no second image.
uint32_t ContainerWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t ContainerHalf(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

bool IsPageContainer(const uint8_t* data, size_t size)
{
    constexpr uint16_t kPixelFormatTag = 0xBC01;
    constexpr uint16_t kTransformationTag = 0xBC02;
    constexpr uint16_t kImageTags[] = {
        kPixelFormatTag, kTransformationTag, 0xBC80, 0xBC81, 0xBC82, 0xBC83, 0xBCC0, 0xBCC1};
    // Bytes per value of the directory's value types 1 to 12.
    constexpr uint8_t kTypeBytes[] = {1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    constexpr size_t kEntryBytes = 12;
    constexpr uint16_t kMostEntries = 16;

    if (size < 8 || data[0] != 'I' || data[1] != 'I' || data[2] != 0xBC || data[3] != 0x01)
        return false;
    const uint64_t directory = ContainerWord(data + 4);
    if (directory + 2 > size)
        return false;
    const uint16_t count = ContainerHalf(data + directory);
    if (count == 0 || count > kMostEntries || directory + 2 + uint64_t{count} * kEntryBytes + 4 > size)
        return false;
    const uint8_t* entries = data + directory + 2;
    if (ContainerWord(entries + count * kEntryBytes) != 0)
        return false;
    for (uint16_t i = 0; i < count; ++i)
    {
        const uint8_t* entry = entries + i * kEntryBytes;
        const uint16_t tag = ContainerHalf(entry);
        const uint16_t type = ContainerHalf(entry + 2);
        const uint32_t values = ContainerWord(entry + 4);
        const uint32_t value = ContainerWord(entry + 8);
        bool known = false;
        for (const uint16_t imageTag : kImageTags)
            known = known || tag == imageTag;
        if (!known || type == 0 || type > sizeof kTypeBytes || values == 0)
            return false;
        const uint64_t bytes = uint64_t{kTypeBytes[type - 1]} * values;
        if (bytes > 4 && uint64_t{value} + bytes > size)
            return false;
        if (tag == kPixelFormatTag && (type != 1 || values != 16))
            return false;
        if (tag == kTransformationTag)
        {
            const uint32_t transformation = type == 1 ? value & 0xFF : type == 3 ? value & 0xFFFF : value;
            if (values != 1 || (type != 1 && type != 3 && type != 4) || transformation >= O_MAX)
                return false;
        }
    }
    return true;
}

const PixelFormat* DecodedFormat(const GUID& guid)
{
    for (const PixelFormat& format : kChannelFormats)
        if (IsEqualGUID(*format.guid, guid))
            return &format;
    return nullptr;
}
} // namespace

bool EncodeJpegXr(uint8_t* out, size_t& size, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t channels, bool rgb, uint8_t quality)
{
    const size_t capacity = size;
    size = 0;
    const PixelFormat* format = EncodeFormat(channels, rgb);
    if (out == nullptr || pixels == nullptr || format == nullptr || width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(channels) > std::numeric_limits<U32>::max())
        return false;

    CWMIStrCodecParam params;
    std::memset(&params, 0, sizeof params);
    params.bVerbose = FALSE;
    params.uiDefaultQPIndex = quality;
    params.cfColorFormat = rgb ? YUV_422 : NCOMPONENT;
    // 8-bit samples: the field's first value (the same number as the 8-bit depth of the image
    // description). Its two values give the same stream for 8-bit pixels.
    params.bdBitDepth = BD_SHORT;
    params.olOverlap = OL_TWO;
    params.bfBitstreamFormat = FREQUENCY;
    params.cChannel = static_cast<size_t>(channels);
    params.uAlphaMode = 0;
    params.sbSubband = SB_ALL;
    params.uiTrimFlexBits = 0;
    params.pWStream = nullptr;
    params.cbStream = 0;
    params.cNumOfSliceMinus1V = 0;
    params.cNumOfSliceMinus1H = 0;
    params.bBlackWhite = FALSE;
    params.bUseHardTileBoundaries = FALSE;

    BufferStream stream;
    OpenBufferStream(stream, out, capacity, true);
    CodecFactory factory;
    Encoder encoder;
    if (!factory.Create() ||
        Failed(
            factory.factory->CreateCodec(&IID_PKImageWmpEncode, reinterpret_cast<void**>(&encoder.codec))) ||
        encoder.codec == nullptr)
        return false;
    PKImageEncode* const codec = encoder.codec;
    if (Failed(codec->Initialize(codec, &stream.stream, &params, sizeof params)) ||
        Failed(codec->SetPixelFormat(codec, *format->guid)) || Failed(codec->SetSize(codec, width, height)))
        return false;
    // jxrlib does not write to the pixels; its interface only lacks the const.
    if (Failed(codec->WritePixels(codec, static_cast<U32>(height), const_cast<uint8_t*>(pixels),
                                  static_cast<U32>(width) * static_cast<U32>(channels))))
        return false;
    if (stream.overrun)
        return false;
    size = stream.stream.state.buf.cbBufCount;
    return size != 0;
}

namespace
{
// What the child reports in the shared block ahead of the pixels.
struct PageResult
{
    int32_t width;
    int32_t height;
    int32_t pixelBytes;
    uint32_t done;
};
constexpr uint32_t kPageDecoded = 0x4A585244; // "JXRD"

// The decode itself, run in the child: the rows go to `out` (the shared block), the size to
// `result`. Nothing here allocates through the program's own heap, whose lock another thread
// may have held when the child was made; jxrlib and the scratch block use the C library's.
bool DecodePage(uint8_t* out, size_t capacity, const uint8_t* data, size_t size, uint32_t shift,
                PageResult& result)
{
    BufferStream stream;
    OpenBufferStream(stream, const_cast<uint8_t*>(data), size, false);
    CodecFactory factory;
    Decoder decoder;
    if (!factory.Create() ||
        Failed(
            factory.factory->CreateCodec(&IID_PKImageWmpDecode, reinterpret_cast<void**>(&decoder.codec))) ||
        decoder.codec == nullptr)
        return false;
    PKImageDecode* const codec = decoder.codec;
    if (Failed(codec->Initialize(codec, &stream.stream)))
        return false;

    PKPixelFormatGUID guid;
    I32 width = 0;
    I32 height = 0;
    if (Failed(codec->GetPixelFormat(codec, &guid)) || Failed(codec->GetSize(codec, &width, &height)))
        return false;
    const PixelFormat* format = DecodedFormat(guid);
    if (format == nullptr || width <= 0 || height <= 0)
        return false;
    // The stream's own header must agree with the container's pixel format: jxrlib asserts when
    // they differ.
    const auto& info = codec->WMP.wmiI;
    const auto& coding = codec->WMP.wmiSCP;
    if (info.cfColorFormat != format->output || info.bdBitDepth != BD_8 ||
        info.cBitsPerUnit != static_cast<size_t>(format->bytes) * 8 ||
        coding.cfColorFormat != format->coded || coding.cChannel != static_cast<size_t>(format->bytes) ||
        coding.uAlphaMode != 0 || codec->WMP.bHasAlpha)
        return false;

    const uint64_t reducedWidth = static_cast<uint64_t>(width) >> shift;
    const uint64_t reducedHeight = static_cast<uint64_t>(height) >> shift;
    const uint64_t pitch = reducedWidth * static_cast<uint64_t>(format->bytes);
    if (reducedWidth == 0 || reducedHeight == 0 || pitch * reducedHeight > capacity)
        return false;

    // jxrlib decodes a reduced image only at its rounded-up size (at the truncated size it never
    // returns when a dimension is odd), so it decodes that into a scratch block and the truncated
    // rectangle is copied out.
    const uint64_t round = (uint64_t{1} << shift) - 1;
    const uint64_t scratchWidth = (static_cast<uint64_t>(width) + round) >> shift;
    const uint64_t scratchHeight = (static_cast<uint64_t>(height) + round) >> shift;
    const uint64_t scratchPitch = scratchWidth * static_cast<uint64_t>(format->bytes);
    if (scratchPitch > std::numeric_limits<U32>::max() || scratchHeight > std::numeric_limits<I32>::max() ||
        scratchPitch * scratchHeight > std::numeric_limits<size_t>::max() / 2)
        return false;
    codec->WMP.wmiI.cThumbnailWidth = static_cast<size_t>(scratchWidth);
    codec->WMP.wmiI.cThumbnailHeight = static_cast<size_t>(scratchHeight);
    const std::unique_ptr<uint8_t, decltype(&std::free)> scratch(
        static_cast<uint8_t*>(std::calloc(static_cast<size_t>(scratchPitch * scratchHeight), 1)), &std::free);
    if (scratch == nullptr)
        return false;
    const PKRect rect = {0, 0, static_cast<I32>(scratchWidth), static_cast<I32>(scratchHeight)};
    if (Failed(codec->Copy(codec, &rect, scratch.get(), static_cast<U32>(scratchPitch))))
        return false;

    for (uint64_t row = 0; row < reducedHeight; ++row)
        std::memcpy(out + row * pitch, scratch.get() + row * scratchPitch, static_cast<size_t>(pitch));
    result.width = static_cast<int32_t>(reducedWidth);
    result.height = static_cast<int32_t>(reducedHeight);
    result.pixelBytes = format->bytes;
    return true;
}

// The child's limits: CPU time (a stream that makes jxrlib loop), address space beyond what the
// process already has (one that makes it allocate without end) and no core file.
constexpr rlim_t kChildCpuSeconds = 20;
constexpr uint64_t kChildMemoryBytes = uint64_t{512} << 20;
// Wall time the parent waits at most, should the child stop without using CPU.
constexpr auto kChildWallTime = std::chrono::seconds(120);

uint64_t AddressSpaceInUse()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const long page = ::sysconf(_SC_PAGESIZE);
    return got > 0 && page > 0 ? std::strtoull(text, nullptr, 10) * static_cast<uint64_t>(page) : 0;
}

[[noreturn]] void RunChild(uint8_t* rows, size_t capacity, const uint8_t* data, size_t size, uint32_t shift,
                           PageResult& result)
{
    // A fault ends the child quietly: nothing is reported, dumped or handled by handlers the
    // program (or a test harness) set.
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0)
        ::dup2(quiet, STDERR_FILENO);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ})
        std::signal(signal, SIG_DFL);
    const rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit cpu = {kChildCpuSeconds, kChildCpuSeconds + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    if (const uint64_t inUse = AddressSpaceInUse(); inUse != 0)
    {
        const rlim_t limit =
            static_cast<rlim_t>(inUse + kChildMemoryBytes + 2 * static_cast<uint64_t>(capacity));
        const rlimit memory = {limit, limit};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    const bool decoded = DecodePage(rows, capacity, data, size, shift, result);
    if (decoded)
        result.done = kPageDecoded;
    ::_exit(decoded ? 0 : 1);
}

// True when the child ended by itself with exit code 0 within the wall time; a child still
// running then is killed.
bool ChildSucceeded(pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + kChildWallTime;
    int status = 0;
    for (;;)
    {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A shared anonymous block, unmapped on leaving.
class SharedBlock
{
public:
    explicit SharedBlock(size_t size)
        : m_size(size),
          m_base(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))
    {
    }
    ~SharedBlock()
    {
        if (m_base != MAP_FAILED)
            ::munmap(m_base, m_size);
    }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;
    uint8_t* Get() const { return m_base != MAP_FAILED ? static_cast<uint8_t*>(m_base) : nullptr; }

private:
    size_t m_size;
    void* m_base;
};
} // namespace

bool DecodeJpegXr(uint8_t* out, size_t capacity, const uint8_t* data, size_t size, uint32_t shift,
                  int32_t* outWidth, int32_t* outHeight, int32_t* outPixelBytes)
{
    if (out == nullptr || data == nullptr || size == 0 || shift > kJpegXrMaxShift ||
        capacity > std::numeric_limits<size_t>::max() - sizeof(PageResult) || !IsPageContainer(data, size))
        return false;
    // jxrlib trusts the coded macroblocks, which no check of the headers can vouch for: it reads
    // out of bounds, loops or asserts on some. So the page is decoded in a child process with its
    // own limits, and whatever happens there is an error for this page only.
    SharedBlock block(sizeof(PageResult) + capacity);
    uint8_t* const base = block.Get();
    if (base == nullptr)
        return false;
    auto* const result = new (base) PageResult{};
    uint8_t* const rows = base + sizeof(PageResult);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        RunChild(rows, capacity, data, size, shift, *result);
    if (!ChildSucceeded(child) || result->done != kPageDecoded || result->width <= 0 || result->height <= 0 ||
        result->pixelBytes <= 0)
        return false;
    const uint64_t bytes = static_cast<uint64_t>(result->width) * static_cast<uint64_t>(result->height) *
                           static_cast<uint64_t>(result->pixelBytes);
    if (bytes > capacity)
        return false;
    std::memcpy(out, rows, static_cast<size_t>(bytes));
    if (outWidth != nullptr)
        *outWidth = result->width;
    if (outHeight != nullptr)
        *outHeight = result->height;
    if (outPixelBytes != nullptr)
        *outPixelBytes = result->pixelBytes;
    return true;
}

} // namespace tessmor
