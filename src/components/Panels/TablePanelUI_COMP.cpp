/*
 * Binds the rows of a panel's table to the form's controls, after the base class has registered
 * its own.
 */
#include "src/components/Panels/TablePanelUI_COMP.h"

#include <cstdio>
#include <cstring>

namespace QZ::VANE::COMP {

void TablePanelUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    if (m_rTable.aHeader.iOnOffLamp >= 0)
        disable(unsigned(m_rTable.aHeader.iOnOffLamp), true);
    for (size_t i = 0; i < m_rTable.uNumBindings; ++i) {
        const tPanelBinding& row = m_rTable.pBindings[i];
        // A failed row is skipped before the lamp test, so later rows still bind and no unbound
        // control gets disabled.
        if (!connectPoller(row.uControlID, row.pParameter)) {
            std::fprintf(stderr, "panel form %u: control %u for \"%s\" is missing or not bindable; skipped\n",
                         unsigned(m_rTable.uFormID), row.uControlID, row.pParameter);
            continue;
        }
        // A lamp only shows its parameter; it takes no input.
        if (std::strcmp(row.pParameter, kLampParameter) == 0)
            disable(row.uControlID, true);
    }
}

} // namespace QZ::VANE::COMP
