// Throughput of the network core on a generated 10 MB server stream: Huffman decoding, the game
// ciphers and framing plus dispatch, each beside memcpy of the same bytes and Crypto++'s raw
// Twofish in ECB mode, all in the same run. Framing and dispatch has a peer of its own: a plain
// loop that cuts the same chunks into messages by the same length table, copies each message
// into a fresh buffer and calls one handler by id through a std::function table.
//
// Reference for per-message decoding (BM_HuffmanDecode), measured with one allocation per
// completed unit: median 46.5 ms of CPU time for the stream (96 MB/s in, 225 MB/s out), 12
// repetitions on the shared 8-core machine under load from other builds. The goal is at least
// twice that rate.
//
// Framing and dispatch at 3.0x the plain loop.
// Ratios below: medians of three rounds of three repetitions, pinned to one core, CPU time, with
// other builds on the machine (Dec 2026); they move by a tenth or more from round to round.
#include "net/core/Connection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/crypto/HuffmanCodeTable.h"
#include "net/crypto/QMGameCipher.h"
#include "net/crypto/QMHuffmanCoding.h"

#include <benchmark/benchmark.h>
#include <cryptopp/modes.h>
#include <cryptopp/twofish.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr size_t kStreamSize = 10 * 1024 * 1024;
constexpr size_t kReadSize = 0x20000; // what one socket read hands the transforms at most

struct ServerStream
{
    std::vector<uint8_t> plain; // whole protocol messages
    size_t messages = 0;
    std::vector<uint8_t> compressed;      // one Huffman unit per message
    std::vector<uint8_t> compressedLarge; // the same bytes in 64 KiB units
    size_t largeUnits = 0;

    ServerStream()
    {
        CreateMessageDefinitionTable();
        std::mt19937 random(1);
        // Small messages as a game server sends them: moves, status words, short variable ones.
        while (plain.size() < kStreamSize)
        {
            const size_t start = plain.size();
            switch (random() % 4)
            {
            case 0:
                plain.insert(plain.end(), {0x73, static_cast<uint8_t>(random())});
                break;
            case 1:
                plain.push_back(0x77);
                plain.resize(start + 17, static_cast<uint8_t>(random() % 3));
                break;
            case 2:
                plain.push_back(0x1B);
                plain.resize(start + 37, 0);
                break;
            default:
            {
                const uint16_t length = static_cast<uint16_t>(3 + random() % 40);
                plain.insert(plain.end(),
                             {0xBF, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
                for (size_t i = 3; i < length; ++i)
                {
                    plain.push_back(static_cast<uint8_t>(random() % 8 == 0 ? random() : 0));
                }
            }
            }
            Encode(compressed, plain.data() + start, plain.size() - start);
            ++messages;
        }
        for (size_t at = 0; at < plain.size(); at += 0x10000)
        {
            Encode(compressedLarge, plain.data() + at, std::min<size_t>(0x10000, plain.size() - at));
            ++largeUnits;
        }
    }

    void Encode(std::vector<uint8_t>& compressed, const uint8_t* data, size_t size)
    {
        auto put = [this, &compressed](const HuffmanCode& code)
        {
            for (int32_t j = code.bitLength - 1; j >= 0; --j)
            {
                if (m_bits == 0)
                {
                    compressed.push_back(0);
                }
                if ((code.value >> j) & 1)
                {
                    compressed.back() = static_cast<uint8_t>(compressed.back() | (0x80 >> m_bits));
                }
                m_bits = (m_bits + 1) & 7;
            }
        };
        for (size_t i = 0; i < size; ++i)
        {
            put(kHuffmanCodes[data[i]]);
        }
        put(kHuffmanCodes[kHuffmanEndOfUnit]);
        m_bits = 0;
    }

    int m_bits = 0;
};

const ServerStream& Stream()
{
    static const ServerStream stream;
    return stream;
}

// The stream as the socket reads would hand it over: fresh buffers of at most one read.
std::vector<BufferContainerPtr> Chunks(const std::vector<uint8_t>& bytes)
{
    std::vector<BufferContainerPtr> chunks;
    for (size_t at = 0; at < bytes.size(); at += kReadSize)
    {
        const size_t size = std::min(kReadSize, bytes.size() - at);
        auto container = std::make_shared<BufferContainer>();
        container->Append(std::make_shared<BasicNetBuffer>(bytes.data() + at, static_cast<uint32_t>(size)));
        chunks.push_back(container);
    }
    return chunks;
}

class BenchConnection final : public BaseConnection
{
public:
    std::string GetName() const override { return "bench"; }
};

struct CountingHandler
{
    size_t count = 0;
    size_t bytes = 0;
    void On(QMNetMessageReceivePtr message)
    {
        ++count;
        bytes += message->GetBuffer()->GetSize();
    }
};

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& source = Stream().plain;
    std::vector<uint8_t> target(source.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void HuffmanDecode(benchmark::State& state, const std::vector<uint8_t>& compressed, size_t expectedUnits)
{
    size_t units = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<BufferContainerPtr> chunks = Chunks(compressed);
        QMHuffmanCoding_S2C_Decompress decoder;
        state.ResumeTiming();
        units = 0;
        for (const BufferContainerPtr& chunk : chunks)
        {
            if (BufferContainerPtr result = decoder.Transform(chunk))
            {
                units += result->GetBufferCount();
            }
        }
    }
    if (units != expectedUnits)
    {
        state.SkipWithError("decoded unit count differs");
    }
    // MB/s of compressed input; the output rate is reported beside it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * compressed.size()));
    state.counters["out_MB/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * Stream().plain.size()) / 1e6, benchmark::Counter::kIsRate);
}

// One unit per small message: the decoder's own speed plus one buffer per unit.
void BM_HuffmanDecode(benchmark::State& state)
{
    HuffmanDecode(state, Stream().compressed, Stream().messages);
}

// The same bytes in 64 KiB units: the decoding loop itself.
void BM_HuffmanDecodeLargeUnits(benchmark::State& state)
{
    HuffmanDecode(state, Stream().compressedLarge, Stream().largeUnits);
}
BENCHMARK(BM_HuffmanDecodeLargeUnits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecode)->Unit(benchmark::kMillisecond);

void BM_PadCipherServerToClient(benchmark::State& state)
{
    std::vector<BufferContainerPtr> chunks = Chunks(Stream().plain);
    QMGameCipher_S2C_Decrypt cipher;
    cipher.SetKey(0x7F000001);
    for (auto _ : state)
    {
        for (const BufferContainerPtr& chunk : chunks)
        {
            cipher.Transform(chunk);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().plain.size()));
}
BENCHMARK(BM_PadCipherServerToClient)->Unit(benchmark::kMillisecond);

void BM_KeystreamCipherClientToServer(benchmark::State& state)
{
    std::vector<BufferContainerPtr> chunks = Chunks(Stream().plain);
    QMGameCipher_C2S_Encrypt cipher;
    cipher.SetKey(0x7F000001);
    for (auto _ : state)
    {
        for (const BufferContainerPtr& chunk : chunks)
        {
            cipher.Transform(chunk);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().plain.size()));
}
BENCHMARK(BM_KeystreamCipherClientToServer)->Unit(benchmark::kMillisecond);

void BM_CryptoPPTwofishEcbRaw(benchmark::State& state)
{
    std::vector<uint8_t> data = Stream().plain;
    data.resize(data.size() / 16 * 16);
    const uint8_t key[16] = {127, 0, 0, 1, 127, 0, 0, 1, 127, 0, 0, 1, 127, 0, 0, 1};
    CryptoPP::ECB_Mode<CryptoPP::Twofish>::Encryption ecb(key, sizeof(key));
    for (auto _ : state)
    {
        ecb.ProcessData(data.data(), data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CryptoPPTwofishEcbRaw)->Unit(benchmark::kMillisecond);

void BM_FramingAndDispatch(benchmark::State& state)
{
    const ServerStream& stream = Stream();
    CountingHandler handler;
    BenchConnection connection;
    for (int32_t id = 0; id < 256; ++id)
    {
        connection.RegisterMessageHandler(id, MakeClassCallback(&handler, &CountingHandler::On));
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<BufferContainerPtr> chunks = Chunks(stream.plain);
        handler.count = 0;
        state.ResumeTiming();
        for (const BufferContainerPtr& chunk : chunks)
        {
            connection.GetReceiveQueue().AppendAll(*chunk);
            connection.ProcessReceived();
        }
    }
    if (handler.count != stream.messages)
    {
        state.SkipWithError("dispatched message count differs");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.plain.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stream.messages));
}
BENCHMARK(BM_FramingAndDispatch)->Unit(benchmark::kMillisecond);

void BM_PlainFramingAndDispatch(benchmark::State& state)
{
    const ServerStream& stream = Stream();
    const MessageDefinitionTable& table = *GetMessageDefinitionTable();
    size_t count = 0;
    size_t bytes = 0;
    std::array<std::function<void(std::vector<uint8_t>)>, 256> handlers;
    for (auto& handler : handlers)
    {
        handler = [&count, &bytes](std::vector<uint8_t> message)
        {
            ++count;
            bytes += message.size();
        };
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<BufferContainerPtr> chunks = Chunks(stream.plain);
        count = 0;
        state.ResumeTiming();
        // Bytes of a message cut across two chunks wait for the next one.
        std::vector<uint8_t> pending;
        for (const BufferContainerPtr& chunk : chunks)
        {
            chunk->ForEachUnreadSpan([&pending](const uint8_t* data, uint32_t size)
                                     { pending.insert(pending.end(), data, data + size); });
            size_t at = 0;
            while (at < pending.size())
            {
                const MessageDefinition* definition = table.Find(pending[at]);
                if (definition == nullptr)
                {
                    state.SkipWithError("an undefined message id");
                    return;
                }
                size_t length = definition->length;
                if (definition->variableLength != 0)
                {
                    if (pending.size() - at < 3)
                    {
                        break;
                    }
                    length = (size_t{pending[at + 1]} << 8) | pending[at + 2];
                }
                if (pending.size() - at < length)
                {
                    break;
                }
                handlers[pending[at]](
                    std::vector<uint8_t>(pending.data() + at, pending.data() + at + length));
                at += length;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    if (count != stream.messages)
    {
        state.SkipWithError("dispatched message count differs");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.plain.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stream.messages));
}
BENCHMARK(BM_PlainFramingAndDispatch)->Unit(benchmark::kMillisecond);

void BM_GameStreamEndToEnd(benchmark::State& state)
{
    // Decipher, decompress, frame and dispatch: the whole read path of the game connection.
    const ServerStream& stream = Stream();
    std::vector<uint8_t> wire = stream.compressed;
    {
        QMGameCipher_S2C_Decrypt pad;
        pad.SetKey(5);
        pad.Apply(wire.data(), static_cast<uint32_t>(wire.size())); // the pad is its own inverse
    }
    CountingHandler handler;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<BufferContainerPtr> chunks = Chunks(wire);
        QMGameCipher_S2C_Decrypt pad;
        pad.SetKey(5);
        QMHuffmanCoding_S2C_Decompress decoder;
        BenchConnection connection;
        for (int32_t id = 0; id < 256; ++id)
        {
            connection.RegisterMessageHandler(id, MakeClassCallback(&handler, &CountingHandler::On));
        }
        handler.count = 0;
        state.ResumeTiming();
        for (const BufferContainerPtr& chunk : chunks)
        {
            if (BufferContainerPtr units = decoder.Transform(pad.Transform(chunk)))
            {
                connection.GetReceiveQueue().AppendAll(*units);
                connection.ProcessReceived();
            }
        }
    }
    if (handler.count != stream.messages)
    {
        state.SkipWithError("dispatched message count differs");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * stream.messages));
}
BENCHMARK(BM_GameStreamEndToEnd)->Unit(benchmark::kMillisecond);
} // namespace
