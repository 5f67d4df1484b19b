// The instance's state chunk: its header, the five sections in a round trip
// that gives the same bytes again, old chunks without the header in either
// byte order, a failure only the instance's own load meets, and
// a fuzz of truncated and flipped chunks after which the instance still
// renders and loads a good chunk again.
#include "AudioClassHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace StateChunk_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

std::vector<uint8_t> chunkOf(AudioClassHost& host)
{
    return saveToBytes([&](QZ::GP::Stream& s) { EXPECT_TRUE(host.audioClass().getChunk(s)); });
}

// Loads through the host's chunk slot (a memory stream over the bytes).
bool loadChunk(AudioClassHost& host, std::vector<uint8_t> bytes)
{
    bool loaded = false;
    host.edit([&] {
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
        loaded = host.audioClass().setChunk(stream, false);
    });
    return loaded;
}

// An instance with two gain stages, a controller state, a preset selection
// and a changed fixed component.
void fillState(AudioClassHost& host)
{
    for (float gain : {0.25f, 0.75f}) {
        host.edit([&] {
            Component* stage = host.database().getComponentsDatabase()->createComponent(GainStageComponent::kTableID);
            host.rack().insertComponent(stage, nullptr, true, false, true);
            setGain(stage, gain);
        });
    }
    host.database().control().m_iState = 42;
    host.audioClass().banks().m_iSelectedBank = 3;
    host.audioClass().banks().m_aBank.m_iSelected = 7;
    setGain(host.rack().getTuner(), 0.3f);
}

TEST(StateChunk, SaveLoadSaveGivesTheSameBytes)
{
    AudioClassHost source;
    fillState(source);
    const std::vector<uint8_t> chunk = chunkOf(source);
    ASSERT_GT(chunk.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 12),
              (std::vector<uint8_t>{0x4B, 0x56, 0x77, 0x69, 0x74, 0x68, 0x56, 0x4E, 1, 0, 0, 0}));
    EXPECT_FALSE(source.audioClass().isWritingChunk());

    AudioClassHost copy;
    ASSERT_TRUE(loadChunk(copy, chunk));
    EXPECT_FALSE(copy.audioClass().isReadingChunk());
    EXPECT_EQ(copy.audioClass().getCurrentChunkVersion(), 1);
    const std::vector<Component*> stages = userComponents(copy.rack());
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_FLOAT_EQ(gainOf(stages[0]), 0.25f);
    EXPECT_FLOAT_EQ(gainOf(stages[1]), 0.75f);
    EXPECT_EQ(copy.database().control().m_iState, 42);
    EXPECT_FLOAT_EQ(gainOf(copy.rack().getTuner()), 0.3f);
    EXPECT_EQ(copy.audioClass().getLastBank(), 3);
    EXPECT_EQ(copy.audioClass().getLastProgram(), 7);
    EXPECT_EQ(chunkOf(copy), chunk);
}

TEST(StateChunk, AChunkWithoutTheTagIsReadInTheByteOrderOfItsFirstWord)
{
    AudioClassHost host;
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t version;
        QZ::GP::Endian::eByteOrder order;
        int64_t position;
    };
    const Case cases[] = {
        {{3, 0, 0, 0, 9, 9, 9, 9}, 0, QZ::GP::Endian::eLittleEndian, 0},
        {{0, 0, 0, 3, 9, 9, 9, 9}, 0, QZ::GP::Endian::eBigEndian, 0},
        {{0x4B, 0x56, 0x77, 0x69, 0x74, 0x68, 0x56, 0x4E, 1, 0, 0, 0}, 1, QZ::GP::Endian::eLittleEndian, 12},
        {{0x4B, 0x56}, 0, QZ::GP::Endian::eLittleEndian, 0}, // shorter than a word
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
        host.audioClass().startSetChunk(stream);
        EXPECT_EQ(host.audioClass().getCurrentChunkVersion(), c.version);
        EXPECT_EQ(stream.getByteOrder(), c.order);
        EXPECT_EQ(stream.getPos(), c.position);
        host.audioClass().finishSetChunk(stream);
        EXPECT_FALSE(host.audioClass().isReadingChunk());
    }
}

// The staging load reads the chunk (its stand-in controller section does not
// throw there); the instance's own load meets the failure: it answers false,
// the load's undo step is closed, and what loaded before the failure stays.
TEST(StateChunk, AFailureOnlyTheInstancesLoadMeetsEndsTheLoadWithWhatLoaded)
{
    AudioClassHost source;
    fillState(source);
    const std::vector<uint8_t> chunk = chunkOf(source);

    AudioClassHost target;
    target.database().control().m_bThrowOnLoad = true;
    EXPECT_FALSE(loadChunk(target, chunk));
    EXPECT_FALSE(target.audioClass().isReadingChunk());
    EXPECT_EQ(userComponents(target.rack()).size(), 2u); // the rack section loaded

    // The load's undo step is closed: the next edit is a step of its own.
    target.edit([&] {
        Component* stage = target.database().getComponentsDatabase()->createComponent(GainStageComponent::kTableID);
        target.rack().insertComponent(stage, nullptr, true, false, true);
    });
    QZ::PM::UndoBuffer& undo = *target.database().getUndoBuffer();
    undo.lockCriticalSection();
    EXPECT_EQ(undo.getCurrentUndoName(), "insert Gain Stage");
    undo.unlockCriticalSection();
}

// Truncations and flipped bytes: no crash, no hang, the reading flag is
// cleared, the instance renders finite samples, and a good chunk loads
// afterwards as before.
TEST(StateChunk, FuzzedChunksNeverStopTheInstance)
{
    AudioClassHost source;
    fillState(source);
    const std::vector<uint8_t> chunk = chunkOf(source);

    AudioClassHost target;
    auto check = [&](const std::vector<uint8_t>& bytes, const char* what, size_t at) {
        loadChunk(target, bytes);
        ASSERT_FALSE(target.audioClass().isReadingChunk()) << what << " " << at;
        target.render(64);
        for (uint32_t c = 0; c < 2; ++c) {
            for (float s : target.out(c))
                ASSERT_TRUE(std::isfinite(s)) << what << " " << at;
        }
    };
    // Every truncation of the header and the first records, then every 13th
    // one (a stride prime to every field width, so the cuts fall at every
    // place inside a field in turn).
    for (size_t length = 0; length < chunk.size(); length += length < 96 ? 1 : 13)
        check(std::vector<uint8_t>(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(length)), "cut", length);

    std::mt19937 random(12345);
    std::uniform_int_distribution<size_t> position(0, chunk.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> flipped = chunk;
        for (int i = 0; i < 3; ++i)
            flipped[position(random)] = static_cast<uint8_t>(value(random));
        check(flipped, "flip", static_cast<size_t>(round));
    }

    target.database().control().m_bThrowOnLoad = false;
    ASSERT_TRUE(loadChunk(target, chunk));
    EXPECT_EQ(chunkOf(target), chunk);
}

} // namespace

}  // namespace StateChunk_test
