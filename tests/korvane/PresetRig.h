// The preset manager's model against a small product: a Synth whose edit
// buffer is a string, presets that count their instances, a bank manager
// without folder or threads, and a view that answers questions and the bank
// file chooser from a script.
#pragma once

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "src/pm/Manager/BankListElement_PM.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace preset_test {

using namespace QZ::PM::MGR;

// A preset that counts the live instances of its class.
class CountedPreset : public Preset {
public:
    static inline int s_iLive = 0;
    CountedPreset() { ++s_iLive; }
    ~CountedPreset() override { --s_iLive; }
};

class TestBank : public Bank {
public:
    static inline bool s_bCopyModifier = false; // the injected Alt key
    using Bank::Bank;
    bool getCopyFlag() const override { return s_bCopyModifier; }
};

class TestBankManager : public BankManager {
public:
    using BankManager::BankManager;
    Bank* createBank() override { return new TestBank(getStrInstancePrefix()); }
    void loadDefaultDirectory() override {}
    void deInit() override {}
    void queueAsyncProgramChange(int bank, int preset) override { m_aQueued.emplace_back(bank, preset); }
    void getChunk(QZ::GP::Stream&) override {}
    void setChunk(QZ::GP::Stream&) override {}
    std::vector<std::pair<int, int>> m_aQueued;
};

// The product: its edit buffer is a string written raw into chunks.
class TestSynth : public Synth {
public:
    TestSynth() : Synth("Korvane2") {}
    Preset* createPreset() override { return new CountedPreset(); }
    void setPresetChunk(QZ::GP::Stream& stream, Preset*) override
    {
        std::string sound;
        char c = 0;
        while (stream.readRaw(&c, 1) == 1)
            sound += c;
        m_aSound = sound;
        ++m_iLoads;
    }
    void getPresetChunk(QZ::GP::Stream& stream, Preset*) override
    {
        stream.writeRaw(m_aSound.data(), m_aSound.size());
    }
    bool isCompatible(const std::string& application, int version) override
    {
        return application == getApplicationName() && version <= getVersionNumber();
    }
    std::string getApplicationName() const override { return "Quazar Korvane"; }
    int getVersionNumber() const override { return 2; }
    void onPresetSaved() override { ++m_iSaved; }
    BankManager* createBankManager() override { return new TestBankManager(getPrefix()); }

    std::string m_aSound = "clean amp";
    int m_iLoads = 0;
    int m_iSaved = 0;
};

// Answers from a script; with an empty script every question is no and the
// chooser is cancelled. With m_bLater a question waits for answer().
class ScriptedView : public PresetManagerView {
public:
    void askQuestion(const std::string& key, int, const std::string&, const std::string&, tAnswer answered) override
    {
        m_aAsked.push_back(key);
        if (m_bLater) {
            m_pending = std::move(answered);
            return;
        }
        if (m_aAnswers.empty()) {
            answered(0);
            return;
        }
        const bool yes = m_aAnswers.front();
        m_aAnswers.pop_front();
        answered(yes ? kAnswerYes : 0);
    }
    void chooseBankFile(const std::string&, const QZ::GP::FileName& initial, tChosenFile chosen) override
    {
        m_aInitial = initial;
        if (m_aFiles.empty()) {
            chosen(QZ::GP::FileName());
            return;
        }
        const QZ::GP::FileName answer = m_aFiles.front();
        m_aFiles.pop_front();
        chosen(answer);
    }
    // The user answers the question up (m_bLater).
    void answer(int result)
    {
        tAnswer answered = std::move(m_pending);
        m_pending = nullptr;
        answered(result);
    }
    std::deque<bool> m_aAnswers;
    bool m_bLater = false; // questions wait for answer()
    tAnswer m_pending;
    std::vector<std::string> m_aAsked;
    std::deque<QZ::GP::FileName> m_aFiles;
    QZ::GP::FileName m_aInitial;
};

// One preset manager with an enabled undo buffer.
class PresetRig {
public:
    PresetRig()
    {
        m_aUndo.setEnabled(true);
        m_aSynth.initPresetManager();
        manager().setUndoBuffer(&m_aUndo);
    }
    ~PresetRig()
    {
        m_aUndo.reset();
        m_aUndo.waitForWorker();
    }

    TestBankManager& manager() { return *static_cast<TestBankManager*>(m_aSynth.getBankManager()); }
    QZ::PM::UndoBuffer& undo() { return m_aUndo; }
    TestSynth& synth() { return m_aSynth; }

    // A preset named name (the mark added) whose chunk holds sound.
    Preset* preset(const std::string& name, const std::string& sound = "x")
    {
        Preset* p = m_aSynth.createPreset();
        p->setName(name + PresetCollection::kNameMark);
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eReadWrite, 0, 64);
        stream.writeRaw(sound.data(), sound.size());
        p->getChunk()->setStream(stream);
        return p;
    }
    // A listed 128-slot bank holding the named presets from slot 0 on ("" an
    // empty slot), with nothing to undo.
    Bank* bank(const std::vector<std::string>& names = {})
    {
        Bank* b = manager().appendBank();
        for (size_t i = 0; i < names.size(); ++i)
            if (!names[i].empty())
                b->getPresetCollection()[i] = preset(names[i]);
        m_aUndo.reset();
        return b;
    }
    // The base names (mark dropped) of the first count slots, "-" for empty.
    static std::vector<std::string> slots(PresetCollection& c, int count)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            const Preset* p = c.getPreset(i);
            std::string name = p != nullptr ? p->getName() : "-";
            if (!name.empty() && name.back() == PresetCollection::kNameMark)
                name.pop_back();
            out.push_back(name);
        }
        return out;
    }
    // Adds a command as the model does: holding the undo buffer's lock.
    void add(QZ::PM::UndoSubscriber& subscriber, QZ::PM::UndoCommand* command)
    {
        m_aUndo.lockCriticalSection();
        subscriber.addUndoCommand(command);
        m_aUndo.unlockCriticalSection();
    }
    bool undoStep()
    {
        m_aUndo.lockCriticalSection();
        const bool ok = m_aUndo.undoCommand();
        m_aUndo.unlockCriticalSection();
        return ok;
    }
    bool redoStep()
    {
        m_aUndo.lockCriticalSection();
        const bool ok = m_aUndo.redoCommand();
        m_aUndo.unlockCriticalSection();
        return ok;
    }
    std::string undoName() const { return m_aUndo.canUndo() ? m_aUndo.getCurrentUndoName() : std::string("-"); }

private:
    QZ::PM::UndoBuffer m_aUndo;
    TestSynth m_aSynth;
};

} // namespace preset_test
