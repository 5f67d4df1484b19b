// The OSC codec: messages and bundles byte for byte, parsing that never
// leaves the datagram, one bundle level, time-tag limits, the time-tag queue
// and the rings and listener lists.
#include "osc/OSCClient_OSC.h"
#include "osc/OSCError_OSC.h"
#include "osc/OSCMessage_OSC.h"
#include "osc/OSCPacket_OSC.h"
#include "osc/OSCServer_OSC.h"
#include "osc/TListenerList_OSC.h"
#include "osc/TRingBuffer_OSC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace OSCCodec_test {

using Bytes = std::vector<uint8_t>;

namespace {

Bytes bytesOf(const char* data, size_t size) { return Bytes(data, data + size); }

// The size is passed in because the expected packets contain NUL bytes, where a length taken with
// strlen would stop early.
Bytes text(const char* s, size_t size) { return Bytes(s, s + size); }

// A packet over a heap copy of the bytes; frees are counted.
int g_freed = 0;
// Handed to TPacket as its release function, so each buffer released through it adds one to
// g_freed. The queue test uses that count to prove who deleted what.
void countingFree(void* p)
{
    ++g_freed;
    std::free(p);
}

// The caller owns the returned packet and must delete it, or hand it to a queue that will. The
// packet in turn releases the copy through countingFree.
OSC::TPacket* packetOf(const Bytes& bytes, TUDPAddress sender = TUDPAddress(0x7F000001u, 4000))
{
    // malloc(0) may return null, so an empty datagram still gets one byte; the packet is told the
    // true size of 0.
    char* copy = static_cast<char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    return new OSC::TPacket(&countingFree, copy, bytes.size(), sender);
}

// Runs the client in its required order: init, open with the argument count, append, close. Floats
// go before strings, so one of each gives the type tags ",fs". A message that does not fit in 256
// bytes would come back empty, because the length is 0 after an overflow.
Bytes compose(bool bundle, unsigned long long tag, const char* address, const std::vector<float>& floats,
              const std::vector<std::string>& strings = {})
{
    char buffer[256];
    OSC::TClient client(buffer, sizeof buffer);
    if (bundle)
        client.initBundle(tag);
    else
        client.initMessage();
    // The count is announced first because the type tags stand before the argument data, so their
    // room must be known before anything is appended.
    client.openMessage(address, floats.size() + strings.size());
    for (float f : floats)
        client.appendFloat(f);
    for (const std::string& s : strings)
        client.appendString(s.c_str());
    client.closeMessage();
    return bytesOf(buffer, client.getLength());
}

} // namespace

TEST(OSCCodec, GoldenMessages)
{
    // The address takes 7 characters and a NUL, 8 bytes in all, and the lone ',' is padded to 4,
    // which makes 12.
    const Bytes ping = text("/__PING\0,\0\0\0", 12);
    EXPECT_EQ(compose(false, 0, "/__PING", {}), ping);

    // The 10 characters of the string are padded to 12, after 8 bytes of address and 4 of type
    // tags: 24 in all.
    const Bytes pong = text("/__PONG\0,s\0\0Generic-23\0\0", 24);
    EXPECT_EQ(compose(false, 0, "/__PONG", {}, {"Generic-23"}), pong);

    // 120.0f is 0x42F00000 as an IEEE float, written with the high byte first.
    const Bytes bpm = text("/__BPM\0\0,f\0\0\x42\xF0\0\0", 16);
    EXPECT_EQ(compose(false, 0, "/__BPM", {120.0f}), bpm);

    // The header is 8 bytes of "#bundle" with its NUL and an 8-byte time tag of 1. The element's
    // size follows in 4 bytes: 0x10 is the 16 bytes of the tempo message appended next.
    Bytes bundled = text("#bundle\0\0\0\0\0\0\0\0\x01\0\0\0\x10", 20);
    bundled.insert(bundled.end(), bpm.begin(), bpm.end());
    EXPECT_EQ(compose(true, 1, "/__BPM", {120.0f}), bundled);

    // Between 128 and 256 a step of 1.0 changes the second byte of the float by one, hence 7A, 7B
    // and 7C for 250, 251 and 252.
    const struct {
        float value;
        Bytes bytes;
    } realTime[] = {{250.0f, text("/__REALTIME\0,f\0\0\x43\x7A\0\0", 20)},
                    {251.0f, text("/__REALTIME\0,f\0\0\x43\x7B\0\0", 20)},
                    {252.0f, text("/__REALTIME\0,f\0\0\x43\x7C\0\0", 20)}};
    for (const auto& c : realTime)
        EXPECT_EQ(compose(false, 0, "/__REALTIME", {c.value}), c.bytes) << c.value;
}

TEST(OSCCodec, PaddingOfAddressesAndTypeTags)
{
    // An address whose length is a multiple of 4 gets 4 NULs; ',' with 3 tags takes 8 bytes.
    const Bytes bytes = compose(false, 0, "/abc", {1.0f, 2.0f, 3.0f});
    ASSERT_EQ(bytes.size(), 8u + 8u + 12u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), text("/abc\0\0\0\0", 8));
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 16), text(",fff\0\0\0\0", 8));
}

TEST(OSCCodec, TimeTagsStayWithinTheirRange)
{
    // Both ends of the range are pulled in by one: 0 becomes 1, which OSC reads as "immediately",
    // and the largest value becomes one less.
    EXPECT_EQ(OSC::limitTimeTag(0), 1u);
    EXPECT_EQ(OSC::limitTimeTag(1), 1u);
    EXPECT_EQ(OSC::limitTimeTag(~0ull), ~0ull - 1);
    EXPECT_EQ(OSC::limitTimeTag(~0ull - 1), ~0ull - 1);
    // The same two extremes must also come out limited after a bundle has been composed and parsed
    // again.
    for (unsigned long long tag : {0ull, ~0ull}) {
        std::unique_ptr<OSC::TPacket> packet(packetOf(compose(true, tag, "/x", {})));
        EXPECT_TRUE(packet->isBundle());
        EXPECT_EQ(packet->getTimeTag(), OSC::limitTimeTag(tag));
    }
}

TEST(OSCCodec, AMessageTooLargeForItsBufferIsRefusedWithoutWritingPastIt)
{
    // The client is told of 40 bytes only. The 8 behind them keep the pattern 0x5A, so a write
    // past the end shows up.
    char buffer[40 + 8];
    std::memset(buffer, 0x5A, sizeof buffer);
    OSC::TClient client(buffer, 40);
    client.initMessage();
    client.openMessage("/__PONG", 1);
    // Address and type tags take 8 + 4 bytes, which leaves 28, while 100 characters with padding
    // need 104.
    client.appendString(std::string(100, 'x').c_str());
    client.closeMessage();
    EXPECT_TRUE(client.isOverflowed());
    // A length of 0 means that no half-written message can be taken for a complete one.
    EXPECT_EQ(client.getLength(), 0u);
    for (size_t i = 40; i < sizeof buffer; ++i)
        EXPECT_EQ(uint8_t(buffer[i]), 0x5A) << i;

    // The announced count is a limit of its own: the second float would fit in the 40 bytes but
    // still voids the message.
    OSC::TClient tooMany(buffer, 40);
    tooMany.initMessage();
    tooMany.openMessage("/a", 1);
    tooMany.appendFloat(1);
    tooMany.appendFloat(2);
    EXPECT_EQ(tooMany.getLength(), 0u) << "more arguments than announced";
}

TEST(OSCCodec, ParsedArgumentsAndTheirErrors)
{
    std::unique_ptr<OSC::TPacket> packet(packetOf(compose(false, 0, "/m", {2.5f}, {"abcd"})));
    OSC::TMessage message;
    ASSERT_TRUE(packet->getNextMessage(message));
    EXPECT_STREQ(message.getAddress(), "/m");
    EXPECT_EQ(message.getTimeTag(), 1u);
    // Taken by reference, so the reads below advance one shared position through the arguments.
    OSC::TArgStream& args = message.getArgs();
    EXPECT_EQ(args.getCount(), 2);
    EXPECT_FLOAT_EQ(args.readFloat(), 2.5f);
    EXPECT_EQ(args.readString(), "abcd");
    EXPECT_THROW(args.readFloat(), OSC::TParseError);
    EXPECT_FALSE(packet->getNextMessage(message));

    std::unique_ptr<OSC::TPacket> wrongType(packetOf(compose(false, 0, "/m", {1.0f})));
    ASSERT_TRUE(wrongType->getNextMessage(message));
    EXPECT_THROW(message.getArgs().readString(), OSC::TParseError);

    // An 'i' tag without its four bytes.
    std::unique_ptr<OSC::TPacket> shortArg(packetOf(text("/m\0\0,i\0\0\0\0", 10)));
    ASSERT_TRUE(shortArg->getNextMessage(message));
    EXPECT_THROW(message.getArgs().readInt(), OSC::TParseError);
    try {
        message.getArgs().readFloat();
    } catch (const OSC::TError& e) {
        EXPECT_STREQ(e.what(), "OSC: parse error");
    }

    // Without a type-tag string there are no arguments; a lone ',' has count 0.
    std::unique_ptr<OSC::TPacket> noTags(packetOf(text("/m\0\0", 4)));
    ASSERT_TRUE(noTags->getNextMessage(message));
    EXPECT_EQ(message.getArgs().getCount(), -1);
    std::unique_ptr<OSC::TPacket> comma(packetOf(text("/m\0\0,\0\0\0", 8)));
    ASSERT_TRUE(comma->getNextMessage(message));
    EXPECT_EQ(message.getArgs().getCount(), 0);
    EXPECT_FALSE(message.getArgs().hasArguments());
}

TEST(OSCCodec, BundlesAreOneLevelAndShortTagsArePlain)
{
    // A 15-byte datagram that begins with "#bundle" is plain, and no message.
    std::unique_ptr<OSC::TPacket> fifteen(packetOf(text("#bundle\0\0\0\0\0\0\0\x01", 15)));
    EXPECT_FALSE(fifteen->isBundle());
    OSC::TMessage message;
    EXPECT_FALSE(fifteen->getNextMessage(message));

    // A bundle whose element is a bundle yields nothing.
    Bytes inner = compose(true, 5, "/x", {1.0f});
    Bytes outer = text("#bundle\0\0\0\0\0\0\0\0\x01", 16);
    const uint32_t size = uint32_t(inner.size());
    // The element size is written by hand, high byte first, to wrap a complete bundle as an
    // element of another.
    outer.push_back(uint8_t(size >> 24));
    outer.push_back(uint8_t(size >> 16));
    outer.push_back(uint8_t(size >> 8));
    outer.push_back(uint8_t(size));
    outer.insert(outer.end(), inner.begin(), inner.end());
    std::unique_ptr<OSC::TPacket> nested(packetOf(outer));
    EXPECT_TRUE(nested->isBundle());
    EXPECT_FALSE(nested->getNextMessage(message));

    // Two elements in one bundle come out in order with the bundle's tag.
    Bytes two = compose(true, 77, "/a", {1.0f});
    const Bytes second = compose(true, 77, "/bb", {2.0f});
    // Skips the second bundle's 16 bytes of identifier and time tag, leaving its size field and
    // message to be appended as another element.
    two.insert(two.end(), second.begin() + 16, second.end());
    std::unique_ptr<OSC::TPacket> pair(packetOf(two));
    ASSERT_TRUE(pair->getNextMessage(message));
    EXPECT_STREQ(message.getAddress(), "/a");
    EXPECT_EQ(message.getTimeTag(), 77u);
    ASSERT_TRUE(pair->getNextMessage(message));
    EXPECT_STREQ(message.getAddress(), "/bb");
    EXPECT_FALSE(pair->getNextMessage(message));
}

TEST(OSCCodec, ParsingNeverLeavesTheDatagram)
{
    // Every truncation and random flips of valid datagrams, each parsed in a
    // buffer of exactly its size (AddressSanitizer sees any over-read).
    const std::vector<Bytes> seeds = {compose(false, 0, "/__PONG", {}, {"Generic-23"}),
                                      compose(true, 9, "/__BPM", {120.0f}),
                                      compose(false, 0, "/__REALTIME", {250.0f, 1.0f}, {"ab", "cdefg"})};
    // A fixed seed makes a failing mutation repeat on the next run.
    std::mt19937 random(1234);
    auto parseAll = [](const Bytes& bytes) {
        std::unique_ptr<OSC::TPacket> packet(packetOf(bytes));
        OSC::TMessage message;
        // The guard ends the walk after 64 messages, so a parser that stopped advancing would not
        // hang the test.
        for (int guard = 0; guard < 64 && packet->getNextMessage(message); ++guard) {
            OSC::TArgStream args = message.getArgs();
            try {
                // A count of -1, meaning no type tags, skips the loop just as 0 does.
                for (int i = 0; i < args.getCount(); ++i) {
                    const char tag = args.peekTag();
                    if (tag == 's')
                        args.readString();
                    else if (tag == 'i')
                        args.readInt();
                    else
                        args.readFloat();
                }
            } catch (const OSC::TParseError&) {
            }
        }
    };
    for (const Bytes& seed : seeds) {
        // Includes the empty datagram and, because of <=, the whole seed.
        for (size_t cut = 0; cut <= seed.size(); ++cut)
            parseAll(Bytes(seed.begin(), seed.begin() + cut));
        for (int round = 0; round < 2000; ++round) {
            Bytes flipped = seed;
            for (int k = 0; k < 3; ++k)
                flipped[random() % flipped.size()] ^= uint8_t(1u << (random() % 8));
            parseAll(flipped);
        }
    }
}

TEST(OSCCodec, TheQueueHandsOutDuePacketsInTimeTagOrderAndDeletesTheOverflow)
{
    // Packets of earlier tests were counted too, so the count starts again here.
    g_freed = 0;
    {
        // The inner scope destroys the server before the final count is checked.
        OSC::TServer server(512);
        for (unsigned long long tag : {30ull, 10ull, 20ull})
            server.putPacket(packetOf(compose(true, tag, "/t", {})));
        EXPECT_EQ(server.getPacket(9), nullptr);
        std::vector<unsigned long long> order;
        // Ownership passes to the caller with each packet. Tags 10 and 20 are due at 25; 30 stays
        // queued, and null ends the loop.
        while (OSC::TPacket* p = server.getPacket(25)) {
            order.push_back(p->getTimeTag());
            delete p;
        }
        EXPECT_EQ(order, (std::vector<unsigned long long>{10, 20}));
        // With the packet tagged 30 still inside, 511 more fill the queue to 512.
        for (int i = 0; i < 511; ++i)
            server.putPacket(packetOf(compose(false, 0, "/p", {})));
        EXPECT_EQ(server.size(), 512u);
        const int before = g_freed;
        server.putPacket(packetOf(compose(false, 0, "/q", {})));
        EXPECT_EQ(g_freed, before + 1) << "the packet offered to a full queue is deleted";
    }
    // Three tagged packets, the one refused and the 511 fillers make 515 frees, whether by this
    // test or by the queue.
    EXPECT_EQ(g_freed, 3 + 1 + 511) << "the queue deletes what it holds";
}

TEST(OSCCodec, RingsHoldOneLessThanTheirSlots)
{
    // A capacity of 100 is raised to 128 slots, while 64 is kept as it is.
    for (auto [capacity, slots] : {std::pair{100ul, 128u}, std::pair{64ul, 64u}}) {
        TRingBuffer<int> ring(capacity, 0);
        EXPECT_EQ(ring.getSlotCount(), slots);
        uint32_t stored = 0;
        while (ring.put(int(stored)))
            ++stored;
        EXPECT_EQ(stored, slots - 1);
        int first = -1;
        ASSERT_TRUE(ring.take(first));
        EXPECT_EQ(first, 0);
        // Taking one item frees one place, so the full ring accepts a put again.
        EXPECT_TRUE(ring.put(99));
    }
}

TEST(OSCCodec, ListenerWalksStopAtTheFirstTaker)
{
    TListenerList<int> list;
    std::vector<int> calls;
    // Without captures the lambda can serve as a plain callback; the vector reaches it through the
    // user pointer. It takes the item 2 and lets others pass.
    auto record = [](void* user, int item) {
        static_cast<std::vector<int>*>(user)->push_back(item);
        return item == 2;
    };
    list.add(record, &calls);
    list.add(record, &calls);
    EXPECT_FALSE(list.walk(1));
    EXPECT_TRUE(list.walk(2));
    // Item 1 reaches both registrations, whereas item 2 is taken by the first and never reaches
    // the second.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 2}));
    // One remove clears both identical registrations, since the next walk records nothing.
    list.remove(record, &calls);
    EXPECT_FALSE(list.walk(3));
    EXPECT_EQ(calls.size(), 3u);
}

}  // namespace OSCCodec_test
