// Truncations and random byte flips of valid tagged files and compressed
// containers: every reader must fail cleanly, never crash or hang.
// Fixed seed and a small budget keep the run short and repeatable.
#include "gp/src/Common/CompressedStorage_GP.h"
#include "gp/src/Common/MemoryStorage_GP.h"
#include "gp/src/Common/TaggedReadStream_GP.h"
#include "gp/src/Common/TaggedWriteStream_GP.h"
#include "gp/src/Common/ZLibStorage_GP.h"

#include "StorageTestData.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace StorageFuzz_test {

using QZ::GP::CompressedStorage;
using QZ::GP::IStorage;
using QZ::GP::MemoryStorage;
using QZ::GP::TaggedReadStream;
using QZ::GP::TaggedStream;
using QZ::GP::TaggedWriteStream;
using QZ::GP::ZLibStorage;

using storage_test::Bytes;
using storage_test::written;

namespace {

Bytes pattern(size_t n, unsigned seed)
{
    return storage_test::makeData(n, seed);
}

// A small document: nested containers and data chunks of several sizes.
void writeDocument(TaggedWriteStream& w)
{
    const Bytes a = pattern(30, 1), b = pattern(700, 2), c = pattern(3000, 3);
    // The tree is 0x02000101 holding 0x03000011 and 0x02000202, and the latter holds 0x03000022
    // and 0x05000033. Each descend needs its own ascend: after the three in a row the document is
    // back at the top level, where 0x03000044 follows as a sibling.
    w.descend(0x02000101);
    w.descend(0x03000011);
    w.write(a.data(), static_cast<int32_t>(a.size()));
    w.ascend();
    w.descend(0x02000202);
    w.descend(0x03000022);
    w.writeChars("preset name", 11);
    w.ascend();
    w.descend(0x05000033);
    w.write(b.data(), static_cast<int32_t>(b.size()));
    w.ascend();
    w.ascend();
    w.ascend();
    w.descend(0x03000044);
    w.write(c.data(), static_cast<int32_t>(c.size()));
    w.ascend();
}

Bytes plainTaggedFile()
{
    MemoryStorage memory;
    memory.init(IStorage::eWrite, 4096, 4096);
    TaggedWriteStream w;
    w.attachStorage(&memory, false);
    writeDocument(w);
    // The stream is detached before the bytes are collected, so the result is the finished file.
    w.detachStorage();
    return written(memory);
}

Bytes compressedTaggedFile()
{
    MemoryStorage memory;
    memory.init(IStorage::eReadWrite, 4096, 4096);
    CompressedStorage container;
    container.init(&memory, "Korvane", 2, false);
    TaggedWriteStream w;
    w.attachCompressedStorage(&container, 256, false);
    writeDocument(w);
    // The layers are closed from the top down, first the tagged stream and then the container, and
    // only then are the bytes taken from memory.
    w.detachStorage();
    container.deInit();
    return written(memory);
}

// Walks every chunk with the wildcard, reading data chunks whole.
void walk(TaggedReadStream& r, int& budget)
{
    // The budget is shared by reference with the recursive calls, so it limits the whole walk,
    // nesting included. Damaged lengths or tags therefore can't keep the loop going forever. A tag
    // of 0 means that no further chunk was found at this level.
    while (budget-- > 0) {
        const uint32_t tag = r.descend(TaggedStream::kWildcardTag);
        if (tag == 0)
            return;
        if (tag & TaggedStream::kDataChunkBit) {
            r.beginUnnecessary();
            uint8_t buffer[512];
            while (budget-- > 0 && r.read(buffer, sizeof buffer)) {
            }
        } else {
            walk(r, budget);
        }
        if (!r.ascend())
            return;
    }
}

void readTagged(IStorage& storage)
{
    TaggedReadStream r;
    // Refusing a damaged file at this point is an accepted result.
    if (!r.attachStorage(&storage, false))
        return;
    int budget = 10000;
    walk(r, budget);
    // A budget used up means that the stream kept offering chunks or data without reaching an end,
    // which counts as a failure.
    EXPECT_GT(budget, 0) << "the walk must end by itself";
    r.detachStorage();
}

// The file is taken by value, so the storage works on a private copy that lives until the read is
// over.
void readPlain(Bytes file)
{
    MemoryStorage memory;
    memory.init(IStorage::eRead, file.data(), file.size());
    readTagged(memory);
}

// Reads the same bytes twice with fresh storages: first through the tagged reader, then as a bare
// container with block reads, seeks and skips. The name and version given to init match those used
// when the container was written.
void readContainer(Bytes file)
{
    {
        MemoryStorage memory;
        memory.init(IStorage::eRead, file.data(), file.size());
        CompressedStorage container;
        container.init(&memory, "Korvane", 2, false);
        unsigned version = 0;
        container.checkReadVersions(version);
        // Goes back to the start after the version check, so that the tagged walk begins at the
        // first chunk.
        container.seek(0, IStorage::eFromBegin);
        readTagged(container);
    }
    {
        MemoryStorage memory;
        memory.init(IStorage::eRead, file.data(), file.size());
        CompressedStorage container;
        container.init(&memory, "Korvane", 2, false);
        uint8_t buffer[1000];
        // Stops at the first short read, and after 20 full ones at the latest.
        for (int i = 0; i < 20 && container.read(buffer, sizeof buffer) == sizeof buffer; ++i) {
        }
        // Seeks to 1500 and then back to 40, so a jump to an earlier position is tried on damaged
        // data as well.
        container.seek(1500, IStorage::eFromBegin);
        container.read(buffer, 10);
        container.seek(40, IStorage::eFromBegin);
        container.read(buffer, 10);
        // isOk is part of the condition so that the loop also ends when a damaged block puts the
        // container into an error state.
        while (container.getReadBlockMagic() != CompressedStorage::eCompressionNone && container.isOk())
            container.skipReadBlock();
    }
}

template <typename Reader>
void fuzz(const Bytes& valid, Reader reader, unsigned seed, int mutations)
{
    // Every truncation of the first bytes, then a spread of longer ones.
    for (size_t n = 0; n < valid.size(); n += (n < 128 ? 1 : 61))
        reader(Bytes(valid.begin(), valid.begin() + static_cast<long>(n)));
    // A given seed makes mt19937 produce the same numbers each time, so a failing case comes back
    // on the next run.
    std::mt19937 rng(seed);
    for (int i = 0; i < mutations; ++i) {
        Bytes bytes = valid;
        // Gives one to four changed bytes. The input must not be empty, since positions are taken
        // modulo its size.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            // Favour the headers near the start, where the structure is.
            const size_t at = (rng() % 2) ? rng() % std::min<size_t>(bytes.size(), 160) : rng() % bytes.size();
            // About a third of the changes flip a single bit and the rest put in a random byte,
            // which may happen to equal the old one.
            bytes[at] = static_cast<uint8_t>(rng() % 3 == 0 ? bytes[at] ^ (1u << (rng() % 8)) : rng());
        }
        reader(bytes);
    }
}

} // namespace

TEST(StorageFuzz, PlainTaggedFiles)
{
    const Bytes valid = plainTaggedFile();
    // The undamaged file goes through the same reader first.
    readPlain(valid);
    fuzz(valid, readPlain, 1234, 400);
}

TEST(StorageFuzz, CompressedTaggedContainers)
{
    const Bytes valid = compressedTaggedFile();
    readContainer(valid);
    fuzz(valid, readContainer, 5678, 120);
}

TEST(StorageFuzz, RawZlibStreams)
{
    MemoryStorage out;
    out.init(IStorage::eWrite, 4096, 4096);
    {
        // The inner scope ends before the bytes are collected, so the destructor of z has already
        // run when written reads the memory.
        ZLibStorage z;
        z.init(&out);
        const Bytes data = pattern(6000, 9);
        z.write(data.data(), data.size());
    }
    const Bytes valid = written(out);
    fuzz(
        valid,
        [](Bytes file) {
            MemoryStorage in;
            in.init(IStorage::eRead, file.data(), file.size());
            ZLibStorage z;
            if (!z.init(&in))
                return;
            // The buffer is larger than the 6000 original bytes, so the read asks for more than a
            // valid stream holds.
            Bytes buffer(8000);
            const uint64_t got = z.read(buffer.data(), buffer.size());
            EXPECT_LE(got, 8000u);
            // Returns to an early position after the long read, which makes the reader decode a
            // damaged stream again after a possible error.
            z.seek(100, IStorage::eFromBegin);
            z.read(buffer.data(), 10);
        },
        91011, 150);
}

}  // namespace StorageFuzz_test
