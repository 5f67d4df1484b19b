// A randomised soak of the audio engine: one thread renders host blocks of
// random sizes, cut into stretches as events cut them, while another inserts,
// moves and removes components, undoes and redoes, switches components on
// and off and delivers the audio thread's notifications. A constant input
// through pass-through components shows every glitch: the output may only
// move as fast as the swap fades move it.
#include "EngineFixture.h"

#include "src/pm/Undo/TransactionHelper_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoCommand_PM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace AudioRack_threads_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

// One undoable change of the chain, as the rack's commands make it: each
// traversal changes the chain under the structure-edit blocker that the
// command was added with and recompiles.
class ChainEdit : public QZ::PM::UndoCommand {
public:
    enum eKind { eInsert, eRemove, eMove };

    ChainEdit(DB::Rack& rack, Component* component, Component* anchor, eKind kind)
        : m_rRack(rack), m_pComponent(component), m_pAnchor(anchor), m_eKind(kind)
    {
    }

    bool traverseCommand(bool forward, eCommand) override
    {
        const bool linking = m_eKind == eInsert ? forward : !forward;
        if (m_eKind == eMove) {
            Component* successor = m_pComponent->getNext();
            m_rRack.unlink(m_pComponent);
            m_rRack.linkBefore(m_pComponent, m_pAnchor);
            m_pAnchor = successor;
        } else if (linking) {
            m_rRack.linkBefore(m_pComponent, m_pAnchor);
        } else {
            m_pAnchor = m_pComponent->getNext();
            m_rRack.unlink(m_pComponent);
        }
        m_rRack.onStructureChange(true);
        return true;
    }

    // An insertion that was undone leaves a component nobody else holds.
    bool implDeInit() override
    {
        if (m_eKind == eInsert && !isDone())
            m_pComponent->getDatabasePtr()->getComponentsDatabase()->deleteComponent(m_pComponent, false, false);
        return true;
    }

private:
    DB::Rack& m_rRack;
    Component* m_pComponent;
    Component* m_pAnchor;
    eKind m_eKind;
};

// The editing thread's side.
class Editor {
public:
    Editor(TestDatabase& db, Component* in, Component* out) : m_rDB(db), m_pIn(in), m_pOut(out) {}

    void step(std::mt19937& rng)
    {
        switch (rng() % 8) {
        case 0:
        case 1:
            insert(rng);
            break;
        case 2:
            remove(rng);
            break;
        case 3:
            move(rng);
            break;
        case 4:
            history(true);
            break;
        case 5:
            history(false);
            break;
        case 6:
            toggle(rng);
            break;
        default:
            m_rDB.deliverNotifications();
            m_rDB.log().take();
            break;
        }
    }

private:
    DB::Rack& rack() { return m_rDB.rack(); }

    // A user component, or null when there is none.
    Component* pick(std::mt19937& rng)
    {
        const int count = rack().getNumNonFixComponents();
        return count == 0 ? nullptr : rack().getComponentAt(static_cast<int>(rng() % count), true);
    }
    // A place before a user component or before the output.
    Component* place(std::mt19937& rng)
    {
        Component* user = pick(rng);
        return user != nullptr && rng() % 2 == 0 ? user : m_pOut;
    }

    void insert(std::mt19937& rng)
    {
        auto* gain = new GainStageComponent();
        configureForRack(m_rDB, gain);
        gain->getAudio()->setSampleRate(m_rDB.getSampleRate(), m_rDB.getControlPeriod());
        gain->getAudio()->setDefaultParamValues();
        gain->resume();
        QZ::PM::TransactionHelper action(&rack(), "insert Gain Stage");
        rack().addTheCommand(new ChainEdit(rack(), gain, place(rng), ChainEdit::eInsert), eRackStructureEdit);
    }

    void remove(std::mt19937& rng)
    {
        Component* gone = pick(rng);
        if (gone == nullptr)
            return;
        QZ::PM::TransactionHelper action(&rack(), "remove Gain Stage");
        rack().addTheCommand(new ChainEdit(rack(), gone, nullptr, ChainEdit::eRemove), eRackStructureEdit);
        m_rDB.getComponentsDatabase()->deleteComponent(gone, true, true);
    }

    void move(std::mt19937& rng)
    {
        Component* moved = pick(rng);
        Component* anchor = place(rng);
        if (moved == nullptr || anchor == moved || anchor == moved->getNext())
            return;
        QZ::PM::TransactionHelper action(&rack(), "move Gain Stage");
        rack().addTheCommand(new ChainEdit(rack(), moved, anchor, ChainEdit::eMove), eRackStructureEdit);
    }

    // The tool bar's undo or redo.
    void history(bool undo)
    {
        QZ::PM::UndoBuffer* buffer = m_rDB.getUndoBuffer();
        AUDIO::RackBlocker blocker;
        rack().getAudioRack().block(blocker, eRackStructureEdit);
        if (undo && buffer->canUndo())
            buffer->undoCommand();
        else if (!undo && buffer->canRedo())
            buffer->redoCommand();
    }

    void toggle(std::mt19937& rng)
    {
        if (Component* c = pick(rng))
            c->getAudio()->findParameterByName("On/Off")->setValue(rng() % 2 == 0);
    }

    TestDatabase& m_rDB;
    Component* m_pIn;
    Component* m_pOut;
};

TEST(AudioEngineSoak, RenderingWhileEditingUndoingAndRedoing)
{
    TestDatabase db;
    auto* in = new HostInComponent();
    auto* out = new HostOutComponent();
    insertIntoRack(db, in);
    insertIntoRack(db, out);
    for (int i = 0; i < 3; ++i)
        insertIntoRack(db, new GainStageComponent());
    db.startAudio(); // compiles now wait for the audio thread's swap
    AUDIO::Rack& rack = db.audioRack();
    const uint32_t selfSwapsBefore = rack.getSelfSwapCount();

    constexpr float kInput = 0.5f;
    // The swap fade runs over 441 samples at 44.1 kHz; a ramp spans its
    // stretch, so a stretch of F frames steps by F / (F - 1) / 441 at most.
    const float maxStep = 2.0f * kInput / 441.0f + 1e-6f;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    int glitches = 0;
    std::thread audio([&] {
        std::mt19937 rng(7);
        std::vector<float> inL(1024, kInput), inR(1024, kInput), outL(1024), outR(1024);
        float* inputs[2] = {inL.data(), inR.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        float previous = 0.0f;
        while (!stop.load(std::memory_order_acquire)) {
            const int frames = 1 + static_cast<int>(rng() % 1024);
            int done = 0;
            while (done < frames) {
                const int stretch = std::min(frames - done, 1 + static_cast<int>(rng() % 512));
                AudioSystemData data;
                data.m_ppInputs = inputs;
                data.m_ppOutputs = outputs;
                data.m_iNumInputChannels = data.m_iNumOutputChannels = 2;
                data.m_iFrames = stretch;
                data.m_iOffset = done;
                rack.doAudio(&data);
                done += stretch;
                if (rng() % 16 == 0) {
                    COMP::MidiEvent note(0x90, 60, 100, 0);
                    rack.doMidiEvent(note);
                }
            }
            for (int i = 0; i < frames; ++i) {
                const float v = outL[i];
                // Fading components sum wet and dry gains accumulated in
                // floats: a hair above the input is no glitch.
                if (!(v >= -1e-6f && v <= kInput * 1.0001f) || std::fabs(v - previous) > maxStep || outR[i] != v)
                    ++glitches;
                previous = v;
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // The host runs the instance before the edits begin: a compile that
    // finds nobody rendering swaps at once.
    while (blocks.load() < 1)
        std::this_thread::yield();
    Editor editor(db, in, out);
    std::mt19937 rng(2024);
    for (int op = 0; op < 200; ++op)
        editor.step(rng);
    while (blocks.load() < 20)
        std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    audio.join();
    db.deliverNotifications();

    // The chain is whole and every component in it runs.
    int count = 0;
    for (Component* c = db.rack().getComponentList(); c != nullptr; c = c->getNext()) {
        EXPECT_TRUE(c->isPluggedIn());
        ++count;
    }
    EXPECT_EQ(count, db.rack().getNumComponents());
    EXPECT_EQ(db.rack().getComponentList(), in);
    const uint32_t selfSwaps = rack.getSelfSwapCount() - selfSwapsBefore;
    // A swap the compiling thread forces after 350 ms may jump; the audio
    // thread here never stalls that long.
    if (selfSwaps == 0) {
        EXPECT_EQ(glitches, 0);
    }
    EXPECT_LE(selfSwaps, 2u);
    EXPECT_EQ(db.getNotificationQueue().getDroppedCount(), 0u);
    EXPECT_GT(db.ui().m_iStructureChanges, 100); // the edits did recompile
}

} // namespace

}  // namespace AudioRack_threads_test
