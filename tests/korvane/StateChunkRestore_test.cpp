// A state chunk the product refuses changes nothing: two instances of the
// product with the same rack and the same history, one of which is offered
// damaged chunks, keep rendering the same samples and saving the same
// bytes. The damage: truncations, flipped bits and changed length fields of
// the chunk blocks, with fixed seeds.
#include "AudioClassHost.h"

#include "src/database/ChunkBlock_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace StateChunkRestore_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// The product's audio class as the plug-in makes it: the product's own
// Database and the real bank manager, whose section a refused state must
// leave as it was.
class RestoredProduct : public QZ::VANE::AUDIO::KorvaneAudioClassKV {
public:
    using KorvaneAudioClassKV::KorvaneAudioClassKV;
    DB::Database& database() { return *m_pDatabase; }
};

class ProductInstance {
public:
    ProductInstance() : m_aInterface(2, 2)
    {
        m_pClass = new RestoredProduct(&m_aInterface);
        m_aInterface.attachInstrument(m_pClass);
        m_aInterface.setEventFilter(QZ::AB::InterfaceBase::eFilterHostMidi | QZ::AB::InterfaceBase::eFilterAutomation);
        m_aInterface.init();
        m_aInterface.notifySampleRateChange(44100);
        m_pClass->setOverloadGuardEnabled(false);
    }

    DB::Rack& rack() { return *m_pClass->database().getSoundDatabase()->getRack(); }
    int32_t undoSteps() { return m_pClass->database().getUndoBuffer()->getNumUndos(); }
    std::string undoName() { return m_pClass->database().getUndoBuffer()->getCurrentUndoName(); }

    // Two listed banks, the one at place selected with slot selected (-1:
    // none): a selection that a state the instance refuses must leave as it
    // is.
    void listBanks(int place, int slot)
    {
        QZ::PM::MGR::BankManager* banks = m_pClass->getBankManager();
        for (int i = 0; i < 2; ++i)
            banks->appendBank();
        banks->selectBank(place, false);
        banks->getSelectedBank()->selectedSlot() = slot;
        banks->getUndoBuffer()->reset();
    }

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
    RestoredProduct* m_pClass = nullptr; // owned by the interface
};

// Two instances with the same history.
struct Twins {
    Twins()
    {
        for (ProductInstance* p : {&a, &b}) {
            p->listBanks(0, -1);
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

// The last block header inside the block at header (0 for none).
size_t lastBlockInside(const std::vector<uint8_t>& chunk, size_t header)
{
    size_t last = 0;
    for (size_t at : blockHeadersOf(chunk)) {
        if (at > header && at < static_cast<size_t>(endOf(chunk, header)))
            last = at;
    }
    return last;
}

TEST(StateChunkRestore, ARefusedChunkLeavesTheRackAsItWas)
{
    Twins twins;
    ASSERT_EQ(userComponents(twins.a.rack()).size(), 3u);

    // The chunk of a rack of six delays, damaged in three ways: cut inside
    // its controllers' block (the rack's block before it is whole), and with
    // the remote-control section's connection count pointing past its block
    // (every block whole, the reader refuses), once in the controllers'
    // section and once in the sound the bank manager's section holds (read
    // after the section's bank selection, which differs from the twin's).
    ProductInstance other;
    other.listBanks(1, 3);
    other.fill();
    other.fill();
    const std::vector<uint8_t> full = other.chunk();
    // Taken after the other instance exists: which instance holds the foot
    // controller is part of every instance's state.
    const std::vector<uint8_t> before = twins.a.chunk();
    const size_t controllers = static_cast<size_t>(endOf(full, 12)) + 4;
    const size_t soundRack = static_cast<size_t>(endOf(full, controllers)) + 12;
    const size_t soundControllers = static_cast<size_t>(endOf(full, soundRack)) + 4;
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(controllers + 24));
    const int32_t count = 1000;
    std::vector<uint8_t> counted = full;
    std::vector<uint8_t> soundCounted = full;
    for (auto [damaged, block] : {std::pair{&counted, controllers}, std::pair{&soundCounted, soundControllers}}) {
        const size_t remote = lastBlockInside(full, block);
        ASSERT_NE(remote, 0u);
        std::memcpy(damaged->data() + remote + 20, &count, 4);
    }

    const int32_t steps = twins.a.undoSteps();
    for (const std::vector<uint8_t>* damaged : {&cut, &counted, &soundCounted}) {
        ASSERT_FALSE(twins.a.load(*damaged));
        EXPECT_EQ(userComponents(twins.a.rack()).size(), 3u);
        EXPECT_EQ(twins.a.chunk(), before);
        EXPECT_EQ(twins.a.undoSteps(), steps) << "a refused state is no step of the user's";
        for (unsigned block = 0; block < 4; ++block)
            EXPECT_TRUE(twins.renderAlike(512, 100 + block)) << block;
    }
    // A good chunk still loads.
    EXPECT_TRUE(twins.a.load(full));
    EXPECT_EQ(userComponents(twins.a.rack()).size(), 6u);
}

// 6000 damaged chunks refused: cut inside the sections' blocks, a bit of a
// block's magic word or (one round in sixty) of what a block holds
// flipped, an end position moved back, past the chunk or below zero. (A
// block that ends a few bytes later than written is read on by the lenient
// fixed-components reader and taken, as is a flipped bit of a value.) The
// next save is the same as before, and after every 50th refusal the output
// is the twin's to the bit.
TEST(StateChunkRestore, AFuzzOfRefusedChunksNeverChangesTheOutputOrTheNextSave)
{
    Twins twins;
    const std::vector<uint8_t> chunk = twins.a.chunk();
    // The outer blocks behind the 12-byte header: the rack's and the
    // controllers' (behind their version word).
    const size_t rack = 12;
    const size_t controllers = static_cast<size_t>(endOf(chunk, rack)) + 4;
    // Behind them the bank manager's section: version, bank place and slot,
    // the sound (the rack's and the controllers' sections again), a form
    // flag and the section's end position, where the user interface's block
    // starts.
    const size_t bankSection = static_cast<size_t>(endOf(chunk, controllers));
    const size_t soundRack = bankSection + 12;
    const size_t soundControllers = static_cast<size_t>(endOf(chunk, soundRack)) + 4;
    int32_t uiAt = 0;
    std::memcpy(&uiAt, chunk.data() + endOf(chunk, soundControllers) + 1, 4);
    const auto ui = static_cast<size_t>(uiAt);
    // The quick check of the outer blocks refuses damage to the first two
    // before any trial load; the others are read by the staging load, which
    // builds a whole database.
    const size_t quick[] = {rack, controllers};
    const size_t staged[] = {soundRack, soundControllers, ui};
    ASSERT_LT(static_cast<size_t>(endOf(chunk, ui)), chunk.size());
    for (size_t header : {rack, controllers, soundRack, soundControllers, ui})
        ASSERT_EQ(std::memcmp(chunk.data() + header, chunk.data() + rack, 4), 0) << header;

    constexpr int kRefusals = 6000;
    std::mt19937 random(61);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    int refusals = 0;
    int accepted = 0;
    unsigned seed = 1000;
    for (int round = 0; refusals < kRefusals && round < 2 * kRefusals; ++round) {
        std::vector<uint8_t> damaged = chunk;
        // One round in sixty damages a block the staging load reads: that
        // path stays in the fuzz without making it slow.
        const bool stagedRound = round % 60 == 59;
        const size_t header = stagedRound ? staged[pick(3)] : quick[pick(2)];
        switch (pick(3)) {
        case 0: // a cut: inside the staged block, or anywhere before the bank
                // manager's section
            damaged.resize(stagedRound ? header + pick(static_cast<size_t>(endOf(chunk, header)) - header)
                                       : pick(bankSection));
            break;
        case 1: { // a flipped bit of the magic word (its top bit gives the
                  // legacy magic, which is read as well), or of what a
                  // staged block holds: every block stays whole, and the
                  // damage is met only by the staging load
            const size_t bit = pick(31);
            const size_t inside = stagedRound ? soundControllers : header;
            const size_t at = stagedRound ? inside + 20 + pick(static_cast<size_t>(endOf(chunk, inside)) - inside - 20)
                                          : header + bit / 8;
            damaged[at] ^= static_cast<uint8_t>(1u << (bit % 8));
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
        // Every section, the bank manager's included, is saved as it was
        // after every staged refusal and every tenth other (a changed state
        // stays changed, so a later save shows it too).
        if (stagedRound || refusals % 10 == 0) {
            ASSERT_EQ(twins.a.chunk(), chunk) << "round " << round;
        }
        if (refusals % 50 == 0) {
            ASSERT_TRUE(twins.renderAlike(64, seed++)) << "round " << round;
        }
    }
    EXPECT_EQ(refusals, kRefusals) << accepted << " accepted";
    EXPECT_EQ(twins.a.chunk(), chunk);
}

TEST(StateChunkRestore, ARestoreIsOneLoadStep)
{
    ProductInstance saved;
    saved.listBanks(0, 1);
    saved.fill();
    const std::vector<uint8_t> chunk = saved.chunk();
    ProductInstance restored;
    restored.listBanks(0, -1);
    const int32_t steps = restored.undoSteps();
    ASSERT_TRUE(restored.load(chunk));
    EXPECT_EQ(restored.undoSteps(), steps + 1);
    EXPECT_EQ(restored.undoName(), "load");
    EXPECT_EQ(userComponents(restored.rack()).size(), 3u);
}

} // namespace

}  // namespace StateChunkRestore_test
