/*
 * Fills the creation record: defaults first, then title, parent or a saved window state, each
 * setter raising the flags that mark its value as given.
 */
#include "uia/src/Services/WindowCreateData_UIA.h"

#include "uia/src/Services/WindowState_UIA.h"

#include <cstring>

namespace QZ::UIA {

WindowBase::CreateData::CreateData() : m_title(kInitialTitleSize)
{
    initBase();
}

void WindowBase::CreateData::initBase()
{
    m_uFlags = eDefault;
    m_uStyle = 0;
    m_rect = GP::Rect();
    m_title[0] = '\0';
    m_uReserved = 0;
    m_pParent = nullptr;
    m_uDialogResource = 0;
}

void WindowBase::CreateData::setTitle(const char* title)
{
    if (!title)
        title = "";
    const size_t needed = std::strlen(title) + 1;
    // The buffer only grows, and its old text need not survive because the copy below overwrites
    // it.
    if (m_title.getSize() < needed)
        m_title.lossyResize(uint32_t(needed));
    std::memcpy(m_title.getWriteBuffer(), title, needed);
    m_uFlags |= eTitleGiven;
}

void WindowBase::CreateData::setParent(WindowBase* parent)
{
    m_pParent = parent;
    m_uFlags |= eParentGiven;
}

void WindowBase::CreateData::setFromWindowState(const WindowState& state)
{
    if (state.x > WindowState::kUnknown && state.y > WindowState::kUnknown) {
        // Moving keeps the size set earlier: x 100 with an old width of 300 gives x2 400. The
        // saved position is the frame's, so the client flag is dropped.
        m_rect = GP::Rect(state.x, state.y, state.x + m_rect.getWidth(), state.y + m_rect.getHeight());
        m_uFlags = (m_uFlags | ePositionGiven) & ~uint32_t(eClientPosition);
    }
    if (state.width > 0 && state.height > 0) {
        // Measured from x1, so the position must be settled first.
        m_rect.x2 = m_rect.x1 + state.width;
        m_rect.y2 = m_rect.y1 + state.height;
        m_uFlags |= eSizeGiven | eClientSize;
    }
    if (state.level == 4)
        m_uStyle |= kStyleTopGroup;
}

} // namespace QZ::UIA
