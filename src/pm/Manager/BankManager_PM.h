// The preset manager's bank manager as the product uses it: its set-up, the
// selected bank, program changes queued for its program-change thread, and
// its section of the plug-in state. The preset manager implements it; the
// product reaches it through its Synth (Synth_PM.h).
#pragma once

#include "gp/src/Files/FileTypeManager_GP.h"

#include <string>

namespace QZ::GP {
class Stream;
}
namespace QZ::PM {
class UndoBuffer;
}

namespace QZ::PM::MGR {

class PresetCollection;
class Synth;

class BankManager {
public:
    virtual ~BankManager() = default;

    // The product it stores sounds for; reset before the product goes.
    virtual void setSynth(Synth* synth) = 0;
    virtual void resetSynth() = 0;

    // ---- set-up
    virtual void setUndoBuffer(QZ::PM::UndoBuffer* buffer) = 0;
    virtual QZ::PM::UndoBuffer* getUndoBuffer() const = 0;
    virtual void setFileTypeHandle(QZ::GP::FileTypeHandle bankType, QZ::GP::FileTypeHandle bankOrderType) = 0;
    // Appends an entry to attribute list 0, 1 or 2.
    virtual void addCategoryItem(int list, const std::string& item) = 0;
    virtual void setLoadFirstPresetOnStartUp(bool load) = 0;
    virtual void loadDefaultDirectory() = 0;
    virtual void setDirectLoadMode(bool direct) = 0;
    // Stops its threads, saves the bank order file, removes the banks.
    virtual void deInit() = 0;

    // ---- banks
    // Null when no bank is selected.
    virtual PresetCollection* getSelectedBank() const = 0;
    // 0-based place; -1 when none is selected.
    virtual int getSelectedBankNumber() const = 0;
    // The number of bank places.
    virtual int getNumBanks() const = 0;
    // For the program-change thread: bank -1 is the selected place, preset
    // -1 that bank's selected preset; replaces a pending request. Any
    // thread, the audio thread too: it neither allocates nor waits.
    virtual void queueAsyncProgramChange(int bank, int preset) = 0;

    // ---- the preset manager's section of the plug-in state
    virtual void getChunk(QZ::GP::Stream& stream) = 0;
    virtual void setChunk(QZ::GP::Stream& stream) = 0;
};

} // namespace QZ::PM::MGR
