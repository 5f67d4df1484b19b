/*
 * Sets and deletes the field's blink timer. The m_bTimer flag makes a repeated start, or a stop
 * without a start, do nothing.
 */
#include "xgl/src/Detail/EditCaret_XGL.h"

#include "xgl/src/Controls/Control_XGL.h"

namespace QZ::XGL::DETAIL {

void EditCaret::start(Control& field)
{
    if (m_bTimer)
        return;
    field.setTimer(kTimer, kPeriod);
    m_bTimer = true;
}

void EditCaret::stop(Control& field)
{
    if (!m_bTimer)
        return;
    field.deleteTimer(kTimer);
    m_bTimer = false;
}

} // namespace QZ::XGL::DETAIL
