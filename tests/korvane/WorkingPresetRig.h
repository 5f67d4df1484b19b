// The working bank manager (its folder, order file, state section, compare,
// program-change thread and search) against the small product of
// PresetRig.h: a Synth whose edit buffer is a string and that tells whether
// it was edited since it was last loaded.
#pragma once

#include "PresetRig.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/pm/Manager/ProgramChangeThread_PM.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace preset_test {

class WorkingBankManager : public BankManager {
public:
    using BankManager::BankManager;
    Bank* createBank() override { return new TestBank(getStrInstancePrefix()); }
};

// Its sound is stored as a string (S32 length and bytes), so that what
// follows it in a stream stays readable.
class WorkingSynth : public TestSynth {
public:
    void setPresetChunk(QZ::GP::Stream& stream, Preset*) override
    {
        const std::string sound = stream.readString();
        if (!stream.isOk())
            return;
        m_aSound = sound;
        ++m_iLoads;
        m_bChanged = false;
        m_iLoadCount.fetch_add(1);
    }
    void getPresetChunk(QZ::GP::Stream& stream, Preset*) override { stream.writeString(m_aSound); }
    bool hasEditBufferChanged() override { return m_bChanged; }
    BankManager* createBankManager() override { return new WorkingBankManager(getPrefix()); }
    void edit(const std::string& sound)
    {
        m_aSound = sound;
        m_bChanged = true;
    }
    bool m_bChanged = false;
    std::atomic<int> m_iLoadCount{0};
};

// A view that stands for an attached browser form with a state of its own.
class FormView : public ScriptedView {
public:
    bool hasForm() const override { return m_bForm; }
    void getFormChunk(QZ::GP::Stream& stream) override { stream.writeRaw(m_aFormState.data(), m_aFormState.size()); }
    void setFormChunk(QZ::GP::Stream& stream) override
    {
        m_aReadState.assign(m_iReadLength, '\0');
        stream.readRaw(m_aReadState.data(), m_aReadState.size());
    }
    void setViewMode(uint32_t mode, bool) override { m_uViewMode = mode; }
    // Answers at once with m_aFolder (none when empty), or, with
    // m_bFolderLater, keeps the chooser for the test to answer.
    bool chooseFolder(const std::string& caption, const std::string&, tChosenFolder chosen) override
    {
        m_aFolderCaption = caption;
        if (m_bFolderLater)
            m_folderChooser = std::move(chosen);
        else if (!m_aFolder.empty())
            chosen(m_aFolder);
        return true;
    }
    bool m_bForm = true;
    std::string m_aFormState = "form";
    size_t m_iReadLength = 4;
    std::string m_aReadState;
    uint32_t m_uViewMode = 0;
    std::string m_aFolder;
    std::string m_aFolderCaption;
    bool m_bFolderLater = false;
    tChosenFolder m_folderChooser;
};

// One working preset manager with an enabled undo buffer.
class WorkingRig {
public:
    WorkingRig()
    {
        m_aUndo.setEnabled(true);
        m_aSynth.initPresetManager();
        manager().setUndoBuffer(&m_aUndo);
        // As the product does: the types its module registered, if any.
        manager().setFileTypeHandle(QZ::GP::FileTypeManager::getUniqueTypeForExtension("bnk"),
                                    QZ::GP::FileTypeManager::getUniqueTypeForExtension("pm"));
    }
    ~WorkingRig()
    {
        manager().deInit();
        m_aUndo.reset();
        m_aUndo.waitForWorker();
    }

    BankManager& manager() { return *m_aSynth.getBankManager(); }
    QZ::PM::UndoBuffer& undo() { return m_aUndo; }
    WorkingSynth& synth() { return m_aSynth; }

    Preset* preset(const std::string& name, const std::string& sound)
    {
        Preset* p = m_aSynth.createPreset();
        p->setName(name + PresetCollection::kNameMark);
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eReadWrite, 0, 64);
        stream.writeString(sound);
        p->getChunk()->setStream(stream);
        return p;
    }
    // A listed bank with presets whose sounds are their names.
    Bank* bank(const std::string& name, const std::vector<std::string>& presets = {})
    {
        Bank* b = manager().appendBank();
        b->setName(name);
        for (size_t i = 0; i < presets.size(); ++i)
            if (!presets[i].empty())
                b->getPresetCollection()[i] = preset(presets[i], presets[i]);
        m_aUndo.reset();
        return b;
    }

private:
    QZ::PM::UndoBuffer m_aUndo;
    WorkingSynth m_aSynth;
};

} // namespace preset_test
