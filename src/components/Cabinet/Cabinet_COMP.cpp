/*
 * Ties a cabinet to the head above it: insertion finds the head and registers the cabinet there,
 * and view mode, visibility, suspension and removal then go through that head. While the head
 * pointer is null, these methods fall back to plain component behaviour or do nothing. The
 * neighbours in the chain decide which panel form is used.
 */
#include "src/components/Cabinet/Cabinet_COMP.h"

#include "src/components/Cabinet/CabinetAudio_COMP.h"
#include "src/components/Cabinet/CabinetMidBigUI_COMP.h"
#include "src/components/CabinetHead/CabinetHead_COMP.h"

namespace QZ::VANE::COMP {

namespace {

bool isCabinetComponent(const Component* component)
{
    return component != nullptr && component->getComponentsTableID() == Cabinet::kTableID;
}

} // namespace

Component::eViewMode Cabinet::getViewMode() const
{
    return m_pHead != nullptr ? m_pHead->getViewMode() : Component::getViewMode();
}

bool Cabinet::acceptsAsPrevComponent(const Component*) const { return false; }

bool Cabinet::isComponentVisible() const
{
    return m_pHead == nullptr || m_pHead->getViewMode() != eSmall;
}

void Cabinet::suspend()
{
    if (m_pHead != nullptr && isSubCabIDSet())
        m_pHead->suspendSubCab(m_iSubCabID);
    Component::suspend();
}

void Cabinet::resume()
{
    if (m_pHead != nullptr && isSubCabIDSet())
        m_pHead->resumeSubCab(m_iSubCabID);
    Component::resume();
}

void Cabinet::onInserted()
{
    // Walks up past other components to the nearest head; the table ID check is what justifies the
    // cast.
    for (Component* above = getPrevItem(); above != nullptr; above = above->getPrevItem()) {
        if (above->getComponentsTableID() == CabinetHead::kTableID) {
            m_pHead = static_cast<CabinetHead*>(above);
            break;
        }
    }
    // The check keeps a repeated insertion from registering twice. Registration comes before
    // setSubCabID, because the adaptors take over the cabinet's slot there and send nothing to the
    // kernel while theirs is -1.
    if (m_pHead != nullptr && !m_pHead->isRegistered(this)) {
        m_pHead->registerCabinet(this);
        if (getAudio() != nullptr)
            static_cast<CabinetAudio*>(getAudio())->setSubCabID();
    }
    Component::onInserted();
}

void Cabinet::onCompilationRemovalFinished()
{
    if (m_pHead != nullptr)
        m_pHead->removeSubCabinet(this);
}

const Component* Cabinet::getMasterForImplictComponent() const
{
    return m_pHead != nullptr ? static_cast<const Component*>(m_pHead) : this;
}

ComponentAudio* Cabinet::createAudio() { return new CabinetAudio(); }

ComponentUI* Cabinet::createMidUI()
{
    auto* panel = new CabinetMidBigUI();
    // Must agree with getMidUIID, since the panel picks its control IDs by this flag: true goes
    // with form 60, false with form 9.
    panel->setIsLast(isLastInChain());
    return panel;
}

ComponentUI* Cabinet::createBigUI() { return createMidUI(); }

uint32_t Cabinet::getMidUIID() const { return isLastInChain() ? 60 : 9; }

uint32_t Cabinet::getBigUIID() const { return getMidUIID(); }

void Cabinet::addSubCabinet()
{
    if (m_pHead != nullptr)
        m_pHead->insertSubCabinet(this);
}

bool Cabinet::isFirstInChain() const { return !isCabinetComponent(getPrevItem()); }

bool Cabinet::isLastInChain() const { return !isCabinetComponent(getNextItem()); }

} // namespace QZ::VANE::COMP
