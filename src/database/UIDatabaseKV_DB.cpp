#include "src/database/UIDatabaseKV_DB.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/gui/KorvaneFormManagerBase_GUI.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "uia/src/Services/Window_UIA.h"

#include <mutex>
#include <string>

namespace QZ::VANE::DB {

UIA::DragDropFormat UIDatabaseKV::s_aComponentDDFormat = 0;

namespace {

std::once_flag s_componentFormatOnce;

} // namespace

UIDatabaseKV::UIDatabaseKV()
{
    std::call_once(s_componentFormatOnce, [] {
        const std::string name = std::string(TargetInfo::getProductName()) + ".Component";
        s_aComponentDDFormat = UIA::DragDropManager::registerFormat(name.c_str());
    });
}

UIDatabaseKV::~UIDatabaseKV() = default;

void UIDatabaseKV::setFormManager(GUI::KorvaneFormManagerBase* formManager) { m_pFormManager = formManager; }

void UIDatabaseKV::resetFormManager()
{
    GUI::KorvaneFormManagerBase* formManager = m_pFormManager;
    m_pFormManager = nullptr;
    if (formManager != nullptr)
        formManager->forgetDatabase();
}

UIA::WindowBase* UIDatabaseKV::getWindowBase() const
{
    return m_pFormManager != nullptr ? m_pFormManager->getWindow() : nullptr;
}

bool UIDatabaseKV::hasOpenWindow() const
{
    const UIA::WindowBase* window = getWindowBase();
    return window != nullptr && !window->isNull();
}

void UIDatabaseKV::hideOverlayControl()
{
    if (m_pFormManager != nullptr)
        m_pFormManager->hideOverlayControl();
}

void UIDatabaseKV::scheduleHideOverlayControl()
{
    // Any thread: the main thread's next event hides it.
    m_bHideOverlayPending.store(true, std::memory_order_release);
}

void UIDatabaseKV::onStructureChanged()
{
    if (m_pFormManager != nullptr)
        m_pFormManager->onStructureChanged();
}

void UIDatabaseKV::scheduleImplicitLearnedInfo() { m_bImplicitLearnedInfoPending.store(true, std::memory_order_release); }

void UIDatabaseKV::postEventHandler(uint32_t event)
{
    constexpr uint32_t kTimerTick = 2;
    if (m_bHideOverlayPending.exchange(false, std::memory_order_acq_rel) && m_pFormManager != nullptr)
        m_pFormManager->sheduleHideOverlayControl();
    // Shown at the first user event after the learning, never on a tick.
    if (event != kTimerTick && m_bImplicitLearnedInfoPending.exchange(false, std::memory_order_acq_rel))
        showImplicitLearnedInfo();
    UIDatabaseBase::postEventHandler(event);
}

void UIDatabaseKV::showImplicitLearnedInfo() {}

QZ::GP::Point UIDatabaseKV::defaultWindowSize(const QZ::GP::Point* current, int32_t maxHeight, int32_t choice)
{
    QZ::GP::Point size = current != nullptr ? *current : QZ::GP::Point(kDefaultWidth, kDefaultHeight);
    static constexpr float kShares[] = {0.6f, 0.8f, 1.0f};
    if (choice >= 0 && choice < 3)
        size.y = int32_t(kShares[choice] * float(maxHeight));
    return size;
}

void UIDatabaseKV::resizeWindowDefaults()
{
    if (m_pFormManager == nullptr)
        return;
    int choice = 1;
    if (QZ::GP::Registry::isInitialised())
        QZ::GP::Registry::get(kWindowHeightKey, 1, choice, QZ::GP::Registry::eGetApplicationThenShared);
    QZ::GP::Point current;
    const bool open = hasOpenWindow();
    if (open)
        current = getWindowBase()->getSize(true);
    m_pFormManager->setUserSize(
        defaultWindowSize(open ? &current : nullptr, UIA::Window::getMaxClientRectSize().y, choice));
}

void UIDatabaseKV::saveViewState(QZ::GP::Stream& stream) { m_pFormManager->save(stream); }

void UIDatabaseKV::loadViewState(QZ::GP::Stream& stream)
{
    // A damaged layout block keeps what it read; the UI section still ends
    // at its own end, so the sections behind it load.
    try {
        m_pFormManager->load(stream);
    } catch (const ChunkBlockError&) {
        m_pFormManager->doLayout(nullptr);
    }
}

} // namespace QZ::VANE::DB
