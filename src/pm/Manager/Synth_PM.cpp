/*
 * Manages the bank manager's lifetime and supplies the base behaviour, in which presets are plain
 * and no bank manager is made.
 */
#include "src/pm/Manager/Synth_PM.h"

#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Preset_PM.h"

namespace QZ::PM::MGR {

Synth::Synth(const std::string& prefix) : m_sPrefix(prefix) {}

Synth::~Synth()
{
    if (m_pBankManager != nullptr) {
        // Its shut-down must not call back into a half-destroyed product.
        m_pBankManager->resetSynth();
        delete m_pBankManager;
        m_pBankManager = nullptr;
    }
}

void Synth::initPresetManager()
{
    BankManager* manager = createBankManager();
    if (manager == nullptr)
        return;
    // Reached only with a new manager in hand, so a null from createBankManager leaves the current
    // one in place.
    delete m_pBankManager;
    m_pBankManager = manager;
    m_pBankManager->setSynth(this);
}

Preset* Synth::createPreset()
{
    return new Preset();
}

BankManager* Synth::createBankManager()
{
    return nullptr;
}

} // namespace QZ::PM::MGR
