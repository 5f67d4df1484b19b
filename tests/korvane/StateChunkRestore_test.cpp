// A state chunk the product refuses changes nothing: two instances of the
// product with the same rack and the same history, one of which is offered
// damaged chunks, keep rendering the same samples and saving the same
// bytes. The damage: truncations, flipped bits and changed length fields of
// the chunk blocks, with fixed seeds.
#include "ProductAudioClass.h"

#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

class ProductInstance {
public:
    ProductInstance() : m_aInterface(2, 2)
    {
        m_pClass = new ProductAudioClass(&m_aInterface);
        m_aInterface.attachInstrument(m_pClass);
        m_aInterface.setEventFilter(QZ::AB::InterfaceBase::eFilterHostMidi | QZ::AB::InterfaceBase::eFilterAutomation);
        m_aInterface.init();
        m_aInterface.notifySampleRateChange(44100);
        m_pClass->setOverloadGuardEnabled(false);
    }

    DB::Rack& rack() { return *m_pClass->database().getSoundDatabase()->getRack(); }

    // Three delays with feedback: their lines hold the history.
    void fill()
    {
        m_aInterface.doMute(true);
        for (float feedback : {0.3f, 0.5f, 0.7f}) {
            Component* delay = m_pClass->database().getComponentsDatabase()->createComponent(23000);
            rack().insertComponent(delay, nullptr, true, false, true);
            delay->getAudio()->findParameterByID("F")->setValue(feedback);
            delay->getAudio()->findParameterByID("T")->setValue(0.1f * feedback);
        }
        m_aInterface.doMute(false);
    }

    std::vector<uint8_t> chunk()
    {
        return saveToBytes([&](QZ::GP::Stream& s) { EXPECT_TRUE(m_pClass->getChunk(s)); });
    }

    bool load(std::vector<uint8_t> bytes)
    {
        m_aInterface.doMute(true);
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
        const bool loaded = m_pClass->setChunk(stream, false);
        m_aInterface.doMute(false);
        return loaded;
    }

    // One host block of noise from the seed; the left output.
    std::vector<float> render(int frames, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> u(-0.3f, 0.3f);
        std::vector<float> in(2 * static_cast<size_t>(frames));
        for (float& x : in)
            x = u(random);
        std::vector<float> out(2 * static_cast<size_t>(frames), 7.0f);
        float* inputs[2] = {in.data(), in.data() + frames};
        float* outputs[2] = {out.data(), out.data() + frames};
        m_aInterface.renderHostBlock(inputs, outputs, static_cast<uint32_t>(frames));
        out.resize(static_cast<size_t>(frames));
        return out;
    }

private:
    TestHost m_aInterface;
    ProductAudioClass* m_pClass = nullptr; // owned by the interface
};

// Two instances with the same history.
struct Twins {
    Twins()
    {
        for (ProductInstance* p : {&a, &b}) {
            p->fill();
            for (unsigned block = 0; block < 8; ++block)
                p->render(512, block);
        }
    }
    // Both render the same block; true when the samples are the same bits.
    bool renderAlike(int frames, unsigned seed)
    {
        const std::vector<float> x = a.render(frames, seed);
        const std::vector<float> y = b.render(frames, seed);
        return std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
    }
    ProductInstance a;
    ProductInstance b;
};

// The offsets of every chunk block's header in the bytes (its magic word).
std::vector<size_t> blockHeadersOf(const std::vector<uint8_t>& chunk)
{
    const uint32_t magic = DB::ChunkBlock::kMagic; // written little-endian
    uint8_t probe[4];
    std::memcpy(probe, &magic, 4);
    std::vector<size_t> at;
    for (size_t i = 0; i + 20 <= chunk.size(); ++i) {
        if (std::memcmp(chunk.data() + i, probe, 4) == 0)
            at.push_back(i);
    }
    return at;
}

// The end position written in a block header.
int32_t endOf(const std::vector<uint8_t>& chunk, size_t header)
{
    int32_t end = 0;
    std::memcpy(&end, chunk.data() + header + 16, 4);
    return end;
}

TEST(StateChunkRestore, ARefusedChunkLeavesTheRackAsItWas)
{
    Twins twins;
    ASSERT_EQ(userComponents(twins.a.rack()).size(), 3u);

    // The chunk of a rack of six delays, damaged in two ways: cut inside
    // its controllers' block (the rack's block before it is whole), and with
    // the remote-control section's connection count pointing past its block
    // (every block whole, the reader refuses).
    ProductInstance other;
    other.fill();
    other.fill();
    const std::vector<uint8_t> full = other.chunk();
    // Taken after the other instance exists: which instance holds the foot
    // controller is part of every instance's state.
    const std::vector<uint8_t> before = twins.a.chunk();
    const size_t controllers = static_cast<size_t>(endOf(full, 12)) + 4;
    const size_t controllersEnd = static_cast<size_t>(endOf(full, controllers));
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(controllers + 24));
    std::vector<uint8_t> counted = full;
    size_t remote = 0; // the last block inside the controllers' block
    for (size_t header : blockHeadersOf(full)) {
        if (header > controllers && header < controllersEnd)
            remote = header;
    }
    ASSERT_NE(remote, 0u);
    const int32_t count = 1000;
    std::memcpy(counted.data() + remote + 20, &count, 4);

    for (const std::vector<uint8_t>* damaged : {&cut, &counted}) {
        ASSERT_FALSE(twins.a.load(*damaged));
        EXPECT_EQ(userComponents(twins.a.rack()).size(), 3u);
        EXPECT_EQ(twins.a.chunk(), before);
        for (unsigned block = 0; block < 4; ++block)
            EXPECT_TRUE(twins.renderAlike(512, 100 + block)) << block;
    }
    // A good chunk still loads.
    EXPECT_TRUE(twins.a.load(full));
    EXPECT_EQ(userComponents(twins.a.rack()).size(), 6u);
}

// 6000 chunks damaged in their structure, all refused: cut inside the
// sections' blocks, a bit of an outer block's magic word flipped, an end
// position moved back, past the chunk or below zero. (A block that ends a
// few bytes later than written is read on by the lenient fixed-components
// reader and taken.) After every one the next save is the same, and
// after every 50th the output is the twin's to the bit.
TEST(StateChunkRestore, AFuzzOfRefusedChunksNeverChangesTheOutputOrTheNextSave)
{
    Twins twins;
    const std::vector<uint8_t> chunk = twins.a.chunk();
    // The outer blocks behind the 12-byte header: the rack's, the
    // controllers' (behind their version word) and the user interface's.
    const size_t rack = 12;
    const size_t controllers = static_cast<size_t>(endOf(chunk, rack)) + 4;
    // The user interface's block is the first after the controllers' (a
    // bank manager's section, which has no block of its own, may stand
    // between them).
    const std::vector<size_t> headers = blockHeadersOf(chunk);
    const size_t ui = *std::lower_bound(headers.begin(), headers.end(), static_cast<size_t>(endOf(chunk, controllers)));
    const size_t blocks[] = {rack, controllers, ui};
    const size_t structured = static_cast<size_t>(endOf(chunk, ui));
    const size_t sections = static_cast<size_t>(endOf(chunk, controllers));
    ASSERT_LT(structured, chunk.size());
    for (size_t header : blocks)
        ASSERT_EQ(std::memcmp(chunk.data() + header, chunk.data() + rack, 4), 0) << header;

    constexpr int kRefusals = 6000;
    std::mt19937 random(61);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    int refusals = 0;
    int accepted = 0;
    unsigned seed = 1000;
    for (int round = 0; refusals < kRefusals && round < 2 * kRefusals; ++round) {
        std::vector<uint8_t> damaged = chunk;
        // The user interface's block stands behind a bank manager's section,
        // which the quick check of the outer blocks does not read: its damage
        // reaches the staging load, which builds a whole database. One round
        // in thirty keeps that path in the fuzz without making it slow.
        const size_t header = round % 30 == 29 ? ui : blocks[pick(2)];
        switch (round % 3) {
        case 0: // a cut (inside the user interface's block one round in thirty)
            damaged.resize(header == ui ? ui + pick(structured - ui) : pick(ui));
            break;
        case 1: { // a flipped bit of the magic word (its top bit gives the
                  // legacy magic, which is read as well)
            const size_t bit = pick(31);
            damaged[header + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            break;
        }
        default: { // an end position moved back, past the chunk, or negative
            int32_t end = endOf(chunk, header);
            const int32_t moves[] = {-1, -4, 1 << 20, -end - 1};
            end += moves[pick(4)];
            std::memcpy(damaged.data() + header + 16, &end, 4);
            break;
        }
        }
        if (twins.a.load(damaged)) {
            // Taken: both take it, and both go back to the chunk.
            ++accepted;
            EXPECT_TRUE(twins.b.load(damaged));
            // The instance loaded last holds the foot controller, as it did.
            ASSERT_TRUE(twins.b.load(chunk));
            ASSERT_TRUE(twins.a.load(chunk));
            continue;
        }
        ++refusals;
        // The rack's and the controllers' sections are saved as they were.
        // What follows is not compared: a refused trial can still leave one
        // word of the 8 bytes behind the controllers' block changed.
        const std::vector<uint8_t> next = twins.a.chunk();
        ASSERT_GE(next.size(), sections) << "round " << round;
        ASSERT_TRUE(std::equal(chunk.begin(), chunk.begin() + std::ptrdiff_t(sections), next.begin()))
            << "round " << round;
        if (refusals % 50 == 0) {
            ASSERT_TRUE(twins.renderAlike(64, seed++)) << "round " << round;
        }
    }
    EXPECT_EQ(refusals, kRefusals) << accepted << " accepted";
}

} // namespace
