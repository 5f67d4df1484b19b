// A bank: a preset collection of 128 slots (a slot's index is the MIDI
// program that recalls it) kept in one bank file. A bank that cannot take
// more presets hands them on to an overflow bank, which it creates on
// demand. Drops and pastes of presets land here.
//
// Bank file (little-endian; a string is a U32 byte count and the bytes; a
// bool one byte): S32 version (3), string "Quazar Preset Bank" (version 2
// and above), string application name, S32 application version, S32 slot
// count, per slot a presence bool and, when 1, a preset record; bool
// locked; U32 meta count and per meta string U32 key and string (version 3
// and above), in ascending key order.
#pragma once

#include "gp/src/Files/FileName_GP.h"
#include "src/pm/GUI/DragDropPreset_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QZ::GP {
class Stream;
}

namespace QZ::PM::MGR {

class Synth;

class Bank : public PresetCollection {
public:
    static constexpr int kNumSlots = 128;
    static constexpr int32_t kFileVersion = 3;
    static constexpr const char* kMagic = "Quazar Preset Bank";

    // Drop modes of onDropPresets.
    enum eDropMode : unsigned int {
        eDropReplace = 1,     // onto the slot
        eDropInsert = 2,      // at the slot
        eDropInsertAfter = 3, // after the slot
    };

    // No slots, no file, no name, no overflow bank; fillWithInits gives the
    // slots.
    explicit Bank(const std::string& instancePrefix = std::string());
    ~Bank() override;

    // ---- files and streams
    // Takes name as the bank's file name, then reads it. A bank file that
    // cannot be read leaves the bank as it was and gives false.
    bool load(const QZ::GP::FileName& name);
    // Parses the bank into a bank of its own first and takes the result only
    // when the whole file was read; false leaves this bank untouched.
    virtual bool load(QZ::GP::Stream& stream);
    // Writes a temporary file beside name and renames it over name, so a
    // failed save never harms the previous file; false (and the bank stays
    // modified) when writing fails, which is told to the user with the
    // reason. A file that another program (another instance) wrote since
    // this bank read or wrote it is merged first (mergeWithFile); presets
    // changed on both sides are written only when the user says so.
    bool save(const QZ::GP::FileName& name, bool storeEditBuffer);
    virtual void save(QZ::GP::Stream& stream, bool storeEditBuffer);
    // To its file; a bank without one asks for it first (the save follows
    // the chooser's answer).
    void save(bool storeEditBuffer) override;
    // What hears that the bank has a file to be saved into.
    using tNamed = std::function<void(Bank& bank)>;
    // The save chooser ("save bank..."), without a loop of its own: named
    // hears the bank once the answer gave it a file to save into; see the
    // flow in the source. Nothing more happens when the user cancels or the
    // bank left the list meanwhile.
    void popupBankNameDialog(tNamed named = {});
    // The bank file's bytes as save writes them.
    std::string getFileBytes();
    // Writes bank file bytes to a temporary file beside name, then renames
    // it over name; false when anything failed (the old file stays).
    static bool writeFileBytes(const QZ::GP::FileName& name, const std::string& bytes);
    // The bytes of a regular file (never a pipe or a device); false when it
    // cannot be read.
    static bool readFileBytes(const std::string& posixPath, std::string& bytes);
    // Reads the bank again from its file when that exists; a file that
    // cannot be read leaves the bank as it was.
    bool refresh();

    // What the bank knows of its file: what it last read from it or wrote
    // to it (its size, modification time and checksum), and a digest of
    // each slot's preset and of the rest (lock and meta strings) as they
    // were then. It tells whether another program wrote the file since,
    // and which side changed a slot.
    struct tFileRecord {
        bool m_bKnown = false;
        int64_t m_iSize = -1;
        int64_t m_iTime = 0; // nanoseconds
        uint64_t m_uChecksum = 0;
        std::vector<uint64_t> m_aSlots; // 0: an empty slot
        uint64_t m_uRest = 0;
        void write(QZ::GP::Stream& stream) const;
        bool read(QZ::GP::Stream& stream);
    };
    const tFileRecord& getFileRecord() const { return m_aFileRecord; }
    void setFileRecord(const tFileRecord& record) { m_aFileRecord = record; }
    // A digest of the slot's preset record (0 for an empty slot), and of
    // the lock and the meta strings.
    uint64_t getSlotDigest(int slot) const;
    uint64_t getRestDigest() const;
    // What merging with the file's newer content gives.
    struct tMerge {
        bool m_bChanged = false;       // the file changed since the record
        bool m_bUnreadable = false;    // its new content reads as no bank
        std::vector<int> m_aConflicts; // slots changed on both sides
        int m_iTaken = 0;              // slots taken from the file
    };
    // Takes into this bank what the file's writer changed where this bank
    // did not, as undoable steps; lists the slots both changed.
    tMerge mergeWithFile();

    // ---- names and files
    // The file's name without folder and extension, else the bank's name,
    // else "<new bank>".
    std::string getName() override;
    void setName(const std::string& name) { m_aName = name; }
    std::string getFileName() const { return m_aFileName.getFull(); }
    const QZ::GP::FileName& getFile() const { return m_aFileName; }
    void setFileName(const QZ::GP::FileName& name) { m_aFileName = name; }
    void setAutoSaveOnModification(bool autoSave) { m_bAutoSave = autoSave; }
    bool getAutoSaveOnModification() const { return m_bAutoSave; }

    // ---- slots
    // Exactly 128 slots: missing ones empty, those beyond dropped.
    virtual void fillWithInits();
    void clear() override;
    int getSpaceAfterPlace(int slot) override;
    bool isSpaceAvailable(int slot, int count) const;
    bool provideSpace(int slot, int count) override;
    bool insertSpace(int, int) override { return false; }
    bool removeSpace(int, int) override { return false; }
    bool appendPreset(Preset* preset) override;
    bool insertPreset(Preset* preset, int slot);
    void insertPresets(QZ::PM::GUI::DragDropPreset& data, int slot);
    bool isBank() const override { return true; }
    void onCollectionModification() override {}

    // ---- overflow
    void setOverflowBank(Bank* bank) { m_pOverflowBank = bank; }
    Bank* getOverflowBank() const { return m_pOverflowBank; }
    // Set and still in the bank manager's list.
    bool hasOverflowBank() const;
    Bank* createOverflowBank();

    // ---- drops and the clipboard
    bool onDropPresets(QZ::PM::GUI::DragDropPreset* data, unsigned int mode, int slot);
    void handleMultipleDrop(QZ::PM::GUI::DragDropPreset* data, unsigned int mode, int slot);
    void createCopy(QZ::PM::GUI::DragDropPreset& copies, QZ::PM::GUI::DragDropPreset* data);
    void destroyData(QZ::PM::GUI::DragDropPreset* data);
    bool arePresetsFromSameBank(QZ::PM::GUI::DragDropPreset* data) const;
    // Whether the copy modifier (Alt) is held.
    virtual bool getCopyFlag() const;

    // ---- questions
    bool askForInsertPresets();
    bool askForCreateNewBank();
    bool askForOverwritePreset() { return true; }

    // ---- meta strings
    std::string getMetaString(int key) const;
    void setMetaString(int key, const std::string& value) { m_aMetaStrings[key] = value; }
    bool hasMetaString(int key) const { return m_aMetaStrings.count(key) != 0; }
    void copyMetaStringsFrom(const Bank& other) { m_aMetaStrings = other.m_aMetaStrings; }

    // The whole state of other (slots as the same pointers, selection,
    // state word, bank members), for the bank snapshot; the caller sees to
    // the presets' ownership.
    void takeStateOf(Bank& other);

private:
    // Reads a bank file into this bank, which is not listed and records
    // nothing; false at the first damaged or refused field.
    bool parse(QZ::GP::Stream& stream, Synth& synth);
    // This bank becomes what parsed holds, as one "load bank" step.
    void adopt(Bank& parsed);
    // The bank file's bytes.
    void write(QZ::GP::Stream& stream);
    // The bank file written to a temporary file beside name, then renamed
    // over it; false when anything failed (the old file stays).
    bool writeFile(const QZ::GP::FileName& name) { return writeFileBytes(name, getFileBytes()); }
    // The chooser's answer: the file this bank saves to, or (save as) the
    // file its copy goes to; true when the bank now has a file to save.
    bool takeBankName(const QZ::GP::FileName& answer);
    bool ask(const std::string& name, const char* text, const char* caption);
    // Writes the bank to its file now (merged already), records the file
    // and marks the bank saved; false, told to the user with the reason,
    // when the write failed.
    bool writeAndRecord(bool storeEditBuffer);
    // The record of bytes as this bank's file holds them now.
    void recordFile(const std::string& bytes);
    // Tells the user what went wrong with a save of this bank.
    void tellSaveFailure(const std::string& reason);

    Bank* m_pOverflowBank = nullptr;
    QZ::GP::FileName m_aFileName;
    std::string m_aName;
    bool m_bAutoSave = true;
    std::map<int32_t, std::string> m_aMetaStrings;
    // What the last parse found: version 3 and above carry meta strings.
    bool m_bParsedMetaStrings = false;
    tFileRecord m_aFileRecord;
};

} // namespace QZ::PM::MGR
