/*
 * Creates the platform part for the editor's window and passes the notifier and the plug-in offset
 * on to it. A notifier set before create is stored and handed over there.
 */
#include "uia/src/Services/RTASWindow_UIA.h"

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/RTASWindowImpl_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"

namespace QZ::UIA {

namespace {

DETAIL::RTASWindowImpl* editorPart(WindowBase& window)
{
    // The cast holds because create makes the part an RTASWindowImpl.
    return static_cast<DETAIL::RTASWindowImpl*>(window.getImpl());
}

} // namespace

bool RTASWindow::create(const CreateData& data)
{
    if (m_pImpl)
        return false;
    void* host = data.m_pParent ? data.m_pParent->getOSHandle() : nullptr;
    auto* part = new DETAIL::RTASWindowImpl(*this, host);
    const bool sized = (data.m_uFlags & CreateData::eSizeGiven) != 0;
    // The rectangle counts only when eSizeGiven is set, and then only its width and height.
    if (!part->attachToHost(sized ? GP::Point(data.m_rect.getWidth(), data.m_rect.getHeight()) : GP::Point())) {
        DETAIL::RTASWindowImpl::abandon(part);
        return false;
    }
    // Precedes the created event, so a handler of it can already reach the host.
    part->setNotifier(m_pNotifier);
    sendEvent(eEvtWindowCreated, nullptr);
    return true;
}

void RTASWindow::setNotifier(QZ::RTAS::Notifier* notifier)
{
    if (notifier == m_pNotifier)
        return;
    m_pNotifier = notifier;
    if (m_pImpl)
        editorPart(*this)->setNotifier(notifier);
}

void RTASWindow::setPluginOffset(const GP::Point& offset)
{
    // Before create the offset is dropped, not stored.
    if (m_pImpl)
        editorPart(*this)->setPluginOffset(offset);
}

} // namespace QZ::UIA
