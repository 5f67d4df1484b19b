#include "src/database/UIDatabaseBase_DB.h"

#include "ab/src/InterfaceBase_AB.h"
#include "gp/src/Common/Message_GP.h"
#include "gp/src/Common/Registry_GP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/database/AudioClassLink_AUDIO.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/PresetCollection_PM.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

namespace QZ::VANE::DB {

namespace {

// The queue of texts for the user: shared by every instance in the process
// and filled from many threads, so every access holds its lock.
struct tMessageQueue {
    std::mutex m_aLock;
    std::list<std::string> m_aTexts;
};

tMessageQueue& messagesToShow()
{
    static tMessageQueue s_aQueue;
    return s_aQueue;
}

bool readSwitchPreference(const char* key)
{
    using QZ::GP::Registry;
    unsigned int value = 1;
    if (Registry::isInitialised())
        Registry::get(key, 1u, value, Registry::eGetApplicationThenShared);
    return value != 0;
}

} // namespace

UIDatabaseBase::~UIDatabaseBase() = default;

// ---- the UI section

void UIDatabaseBase::save(QZ::GP::Stream& stream)
{
    ChunkBlockWrite block(&stream, kSectionVersion);
    if (hasFormManager())
        saveViewState(stream);
    block.endBlockWrite();
}

void UIDatabaseBase::load(QZ::GP::Stream& stream)
{
    ChunkBlockRead block(&stream);
    // A section saved while no window was open is empty: the window keeps
    // its view state.
    if (hasFormManager() && !block.isEmpty())
        loadViewState(stream);
    block.endBlockRead();
}

void UIDatabaseBase::saveViewState(QZ::GP::Stream&) {}
void UIDatabaseBase::loadViewState(QZ::GP::Stream&) {}

// ---- notifications

void UIDatabaseBase::updatePresetDisplay()
{
    m_bPresetNameChanged.store(true, std::memory_order_release);
}

void UIDatabaseBase::postEventHandler(uint32_t)
{
    if (m_bPresetNameChanged.exchange(false, std::memory_order_acq_rel))
        doPresetNameChangedCall();
}

void UIDatabaseBase::doPresetNameChangedCall()
{
    Database* database = getDatabasePtr();
    AUDIO::AudioClassLink* audioClass = database != nullptr ? database->getIInstrument() : nullptr;
    QZ::AB::InterfaceBase* host = audioClass != nullptr ? audioClass->getHostInterface() : nullptr;
    QZ::PM::MGR::BankManager* banks = database != nullptr ? database->getBankManager() : nullptr;
    QZ::PM::MGR::PresetCollection* bank = banks != nullptr ? banks->getSelectedBank() : nullptr;
    if (host != nullptr && bank != nullptr)
        host->onProgramNameChange(bank->getSelectedPresetNumber());
}

// ---- the window

bool UIDatabaseBase::chooseFolder(const char*, std::string&) { return false; }

bool UIDatabaseBase::chooseFileToSave(const char*, QZ::GP::FileTypeHandle, const std::string&, std::string&)
{
    return false;
}

void UIDatabaseBase::disableRackComponent(unsigned long) {}

// ---- preferences

bool UIDatabaseBase::getHintVisibility() const
{
    return readSwitchPreference(kShowTooltipsKey);
}

void UIDatabaseBase::switchHintVisibility()
{
    using QZ::GP::Registry;
    if (Registry::isInitialised())
        Registry::set(kShowTooltipsKey, getHintVisibility() ? 0u : 1u, Registry::eSetApplication);
}

bool UIDatabaseBase::getModulationVisualization() const
{
    return readSwitchPreference(kModulationVisualizationKey);
}

// ---- messages

void UIDatabaseBase::showMessage(const char* text)
{
    if (text == nullptr)
        return;
    if (TargetInfo::isStandalone()) {
        QZ::GP::Message::show(text, QZ::GP::Message::eOK, QZ::GP::Message::eButtonNone);
        return;
    }
    tMessageQueue& queue = messagesToShow();
    std::lock_guard<std::mutex> lock(queue.m_aLock);
    queue.m_aTexts.emplace_back(text);
}

bool UIDatabaseBase::getMessageToShow(std::string& text)
{
    tMessageQueue& queue = messagesToShow();
    std::lock_guard<std::mutex> lock(queue.m_aLock);
    if (queue.m_aTexts.empty())
        return false;
    text = std::move(queue.m_aTexts.front());
    queue.m_aTexts.pop_front();
    return true;
}

float UIDatabaseBase::convertAmpToMeter(float amplitude)
{
    // The negated test also turns a NaN into 0.
    if (!(amplitude > 0.0f))
        return 0.0f;
    return std::min(std::sqrt(amplitude), 1.0f);
}

} // namespace QZ::VANE::DB
