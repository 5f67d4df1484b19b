// The panels of a parallel structure's three parts (A opens it, B starts
// path B, Mix closes it). Their labels take the colour of the structure's
// nesting depth from the family's ten-entry table; B's and Mix's panels
// drag the master (so the whole structure moves) and one of their controls
// removes the master with the whole structure. A part without a master, or
// a master before the first compilation set its depth, colours nothing.
#pragma once

#include "src/components/Panels/PanelControls_COMP.h"
#include "src/components/Panels/TablePanelUI_COMP.h"
#include "src/components/SplitBase/SplitBaseA_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "xgl/src/Controls/LabelControl_XGL.h"

#include <array>
#include <cstdint>
#include <optional>

namespace QZ::VANE::COMP {

using tSplitColors = std::array<uint32_t, 10>;

struct tSplitPanel {
    const tSplitColors* pColors;
    const unsigned* pLabels; // the label controls to colour
    size_t uNumLabels;
    int iRemoveMaster; // the control that removes the whole structure; -1: none
    int iHintID;       // a control with a hint of its own; -1: none
    const char* pHint;
};

class SplitPanelUI : public TablePanelUI {
public:
    SplitPanelUI(const tPanelTable& table, const tSplitPanel& split) : TablePanelUI(table), m_rSplit(split) {}

    // The table's colour of a depth (1 = outermost): entry depth - 1, past 8
    // entry 9; none below depth 1.
    static std::optional<uint32_t> getLabelColor(const tSplitColors& colors, int depth)
    {
        if (depth < 1)
            return std::nullopt;
        return colors[size_t(depth - 1 > 8 ? 9 : depth - 1)];
    }

    // A itself, or the master of B or Mix; null without one.
    SplitBaseA* getMaster() const
    {
        Component* component = getComponent();
        if (component == nullptr)
            return nullptr;
        if (auto* master = dynamic_cast<SplitBaseA*>(component))
            return master;
        return const_cast<SplitBaseA*>(dynamic_cast<const SplitBaseA*>(component->getMasterForImplictComponent()));
    }

    bool init() override
    {
        const bool ok = TablePanelUI::init();
        if (m_rSplit.iHintID >= 0)
            PANEL::setHint(*this, unsigned(m_rSplit.iHintID), m_rSplit.pHint);
        colorLabels();
        return ok;
    }

    void colorLabels()
    {
        const SplitBaseA* master = getMaster();
        const auto color = master != nullptr ? getLabelColor(*m_rSplit.pColors, master->getSplitBaseDepth()) : std::nullopt;
        if (!color)
            return;
        for (size_t i = 0; i < m_rSplit.uNumLabels; ++i)
            if (auto* label = dynamic_cast<QZ::XGL::LabelControl*>(getControl(m_rSplit.pLabels[i])))
                label->setColor(*color);
    }

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override
    {
        if (m_rSplit.iRemoveMaster >= 0 && int(controlID) == m_rSplit.iRemoveMaster) {
            SplitBaseA* master = getMaster();
            if (master != nullptr && master->getRack() != nullptr)
                master->getRack()->removeComponent(master, true);
            return true;
        }
        return TablePanelUI::onEventControlData(controlID, data);
    }

    // B and Mix drag their master; the grabbed part sets the mouse offset.
    void startDragNDrop() override
    {
        SplitBaseA* master = getMaster();
        if (master == getComponent()) {
            TablePanelUI::startDragNDrop();
            return;
        }
        DB::Database* database = getDatabasePtr();
        if (master != nullptr && database != nullptr)
            database->getUIDatabase()->startRackDragNDrop(master, getComponent());
    }

private:
    const tSplitPanel& m_rSplit;
};

} // namespace QZ::VANE::COMP
