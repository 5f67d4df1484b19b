// The preset manager's interface to the product it stores sounds for: the
// product's audio class derives from it, creates the preset manager through
// it and answers the preset manager's questions (move the edit buffer into
// and out of a preset's chunk, name the application and its version, judge
// whether a bank file can be loaded, refresh the user interface). It owns the
// bank manager.
#pragma once

#include <string>

namespace QZ::GP {
class Stream;
}

namespace QZ::PM::MGR {

class BankManager;
class Preset;

class Synth {
public:
    explicit Synth(const std::string& prefix);
    // Detaches the bank manager from the product, then deletes it.
    virtual ~Synth();
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Creates the bank manager through createBankManager, keeps it and
    // registers itself with it. Nothing is kept while there is none.
    virtual void initPresetManager();
    // Every preset of the preset manager is made here, so that a product
    // may hand out its own subclass. The caller owns it.
    virtual Preset* createPreset();
    // The edit buffer into and out of a preset's chunk; preset may be null.
    virtual void setPresetChunk(QZ::GP::Stream& stream, Preset* preset) = 0;
    virtual void getPresetChunk(QZ::GP::Stream& stream, Preset* preset) = 0;
    // Whether the product reads the chunk in the stream whole, tried
    // without touching the edit buffer. A preset that fails here is never
    // loaded, so a damaged one cannot leave a half-loaded sound.
    virtual bool canReadPresetChunk(QZ::GP::Stream&) { return true; }
    virtual void updateGUI() {}
    virtual bool hasEditBufferChanged() { return true; }
    virtual bool isCompatible(const std::string& application, int version) = 0;
    virtual std::string getApplicationName() const = 0;
    virtual int getVersionNumber() const = 0;
    virtual void initEditBuffer() {}
    virtual void onPresetSaved() {}
    // A new bank manager made with the prefix, which the caller keeps.
    virtual BankManager* createBankManager();

    BankManager* getBankManager() const { return m_pBankManager; }
    void setBankManager(BankManager* manager) { m_pBankManager = manager; }
    const std::string& getPrefix() const { return m_sPrefix; }

private:
    BankManager* m_pBankManager = nullptr;
    std::string m_sPrefix;
};

} // namespace QZ::PM::MGR
