// The preset manager's model: the ordered list of bank places (a place's
// index is the MIDI bank number; a place may be empty), the selected place,
// the three category lists, the file types of bank files and of the bank
// order file, and the instance prefix that begins its registry keys. Every
// change of the list or the selection is an undo command inside a named
// transaction. The Synth owns it.
//
// The product calls its set-up, the selection, program changes and its
// section of the plug-in state; those stay virtual so that stand-ins can
// take its place. The bank folder, the state section and the program-change
// thread come with the working preset manager, which implements the pure
// operations below.
#pragma once

#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/pm/Undo/UndoSubscriber_PM.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace QZ::GP {
class Stream;
}
namespace QZ::PM {
class UndoBuffer;
}

namespace QZ::PM::MGR {

class Bank;
class BankListElement;
class Preset;
class PresetCollection;
class PresetManagerView;
class Synth;

class BankManager : public QZ::PM::UndoSubscriber {
public:
    static constexpr int kNumCategoryLists = 3;

    explicit BankManager(const std::string& instancePrefix = std::string());
    // Frees the list's elements and their banks.
    ~BankManager() override;
    BankManager(const BankManager&) = delete;
    BankManager& operator=(const BankManager&) = delete;

    // A new bank made with the instance prefix; the caller owns it.
    virtual Bank* createBank();

    // The product it stores sounds for; reset before the product goes.
    virtual void setSynth(Synth* synth) { m_pSynth = synth; }
    virtual void resetSynth() { m_pSynth = nullptr; }
    bool hasSynth() const { return m_pSynth != nullptr; }
    Synth* getSynth() const { return m_pSynth; }

    // ---- set-up
    virtual void setUndoBuffer(QZ::PM::UndoBuffer* buffer) { m_pUndoBuffer = buffer; }
    virtual QZ::PM::UndoBuffer* getUndoBuffer() const { return m_pUndoBuffer; }
    QZ::PM::UndoBuffer* getUndoBuffer() override;
    virtual void setFileTypeHandle(QZ::GP::FileTypeHandle bankType, QZ::GP::FileTypeHandle bankOrderType);
    QZ::GP::FileTypeHandle getBankFileType() const { return m_hBankFileType; }
    QZ::GP::FileTypeHandle getBankOrderFileType() const { return m_hBankOrderFileType; }
    // Appends an entry to category list 0, 1 or 2.
    virtual void addCategoryItem(int list, const std::string& item);
    int getNumItemsInCategory(int list) const;
    // "none" for an index out of range.
    std::string getCategoryItem(int list, int index) const;
    virtual void setLoadFirstPresetOnStartUp(bool load) { m_bLoadFirstPresetOnStartUp = load; }
    virtual void loadDefaultDirectory() = 0;
    virtual void setDirectLoadMode(bool direct) { m_bDirectLoadMode = direct; }
    bool getDirectLoadMode() const { return m_bDirectLoadMode; }
    void setSaveOrderFile(bool save) { m_bSaveOrderFile = save; }
    const std::string& getLastSelectedPath() const { return m_aLastSelectedPath; }
    void setLastSelectedPath(const std::string& path) { m_aLastSelectedPath = path; }
    // The folder of the user's banks; deleteBank deletes files only inside it.
    const QZ::GP::FileName& getBankDirectory() const { return m_aBankDirectory; }
    void setBankDirectory(const QZ::GP::FileName& folder) { m_aBankDirectory = folder; }
    // Stops its threads, saves the bank order file, removes the banks.
    virtual void deInit() = 0;
    const std::string& getStrInstancePrefix() const { return m_aInstancePrefix; }
    // Registry keys: the instance prefix and the key's name.
    std::string getRegistryKeyPresetManagerDirectory() const;
    std::string getRegistryKeyAskBeforeOverwrite() const;
    std::string getRegistryKeyAskIfPresetChanged() const;
    std::string getRegistryKeyAskForCreateNewBanks() const;
    std::string getRegistryKeyAskBeforeInsert() const;

    // ---- the view (questions, choosers, refreshes); not owned, may be null
    void setView(PresetManagerView* view) { m_pView = view; }
    PresetManagerView* getView() const { return m_pView; }
    // The view's and the product's refresh.
    void updateGUI();

    // ---- the product's edit buffer
    // Whether the product's sound changed since it was last loaded or
    // stored; true without a Synth.
    bool hasEditBufferChanged() const;
    void doGetChunk(QZ::GP::Stream& stream, Preset* preset);
    // Lends the preset's chunk to the product in "load preset"; nothing for
    // null or without a Synth.
    void doSetChunk(Preset* preset);

    // ---- the list
    BankListElement* getBankList() const { return m_pFirst; }
    BankListElement* getLastElement() const { return m_pLast; }
    // Places, empty ones included; any thread.
    virtual int getNumBanks() const { return m_iNumPlaces.load(std::memory_order_relaxed); }
    BankListElement* getElementAt(int place) const;
    // Null for an empty place or one out of range.
    Bank* getBank(int place) const;
    int findBank(const Bank* bank) const;
    BankListElement* findElement(const Bank* bank) const;
    int findElement(const BankListElement* element) const;
    // The first listed bank whose file path is path, byte for byte.
    Bank* findBank(const std::string& path) const;
    bool isBankInList(const std::string& path) const;
    bool isBankInList(const Bank* bank) const;
    void insert(BankListElement* element, BankListElement* before, bool owns);
    void insert(BankListElement* element, bool atEnd, bool owns);
    // Takes the element out ("Remove Bank") and repairs the selection.
    void remove(BankListElement* element, bool owns);
    void removeBank(Bank* bank);
    void deleteElement(BankListElement* element);
    // Appends bank (null: an empty place) unless a listed bank has its file;
    // returns bank either way.
    Bank* appendBank(Bank* bank);
    // A new 128-slot bank, appended.
    Bank* appendBank();
    // A copy of bank, appended, unless a listed bank has its file (then &bank).
    Bank* appendBank(Bank& bank);
    void setBankOrder(Bank* bank, int place);
    // Takes the bank out of the list (undoable) and deletes its file when it
    // lies inside the bank folder (not undoable).
    void deleteBank(Bank* bank);
    // Attaches the bank and brings it to 128 slots.
    void setupBank(Bank* bank);
    void setupPresetCollection(PresetCollection* collection);

    // ---- selection
    virtual int getSelectedBankNumber() const { return m_iSelectedPlace.load(std::memory_order_relaxed); }
    // Null for none, an empty place or one out of range.
    virtual PresetCollection* getSelectedBank() const;
    Bank* getSelectedBankPtr() const { return getBank(getSelectedBankNumber()); }
    bool selectBank(int place, bool load);
    bool selectBank(Bank* bank, bool load);
    bool selectBank(const std::string& path, bool load);
    void onBankChange(int place);

    // ---- names of derived banks
    void incrementName(Bank* newBank, Bank* fromBank);
    int getHighestNameExtension(const std::string& name, std::string& base) const;

    // ---- the working preset manager
    // For the program-change thread: bank -1 is the selected place, preset
    // -1 that bank's selected preset; replaces a pending request. Any
    // thread, the audio thread too: it neither allocates nor waits.
    virtual void queueAsyncProgramChange(int bank, int preset) = 0;
    // The preset manager's section of the plug-in state.
    virtual void getChunk(QZ::GP::Stream& stream) = 0;
    virtual void setChunk(QZ::GP::Stream& stream) = 0;

    // ---- for the undo commands
    // Links element before before (or at the end / the front).
    void linkElement(BankListElement* element, BankListElement* before, bool atEnd);
    void unlinkElement(BankListElement* element);
    // Exchanges place with the selected place.
    void exchangeSelectedPlace(int& place) { place = m_iSelectedPlace.exchange(place, std::memory_order_relaxed); }

private:
    Synth* m_pSynth = nullptr;
    // The place count and the selection are read without a lock by the
    // audio thread (a MIDI bank select) and the controller selectors; they
    // change only inside undo transactions.
    std::atomic<int> m_iSelectedPlace{-1};
    std::atomic<int> m_iNumPlaces{0};
    std::vector<std::string> m_aCategories[kNumCategoryLists];
    QZ::GP::FileTypeHandle m_hBankFileType;
    QZ::GP::FileTypeHandle m_hBankOrderFileType;
    QZ::GP::FileName m_aBankDirectory;
    std::string m_aLastSelectedPath;
    PresetManagerView* m_pView = nullptr;
    BankListElement* m_pFirst = nullptr;
    BankListElement* m_pLast = nullptr;
    bool m_bDirectLoadMode = false;
    std::string m_aInstancePrefix;
    bool m_bLoadFirstPresetOnStartUp = false;
    bool m_bSaveOrderFile = true;
    QZ::PM::UndoBuffer* m_pUndoBuffer = nullptr;
};

} // namespace QZ::PM::MGR
