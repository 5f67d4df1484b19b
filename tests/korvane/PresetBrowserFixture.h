// The preset browser on a rig of two banks ("Factory": Clean, Crunch, an
// empty place, Lead, Solo; "Mine": Bass), opened offscreen on the built
// skin, with helpers to click cells and read context menus; and the browser
// as it stands in a shown window, where questions and file dialogs run.
#pragma once

#include "BrowserRig.h"

#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"

#include <memory>
#include <string>
#include <vector>

namespace browser_test {

namespace UIA = QZ::UIA;

// The form of the rig as it stands in the editor's shown window.
struct WindowedBrowserForm : TestBrowserForm {
    bool hasShownWindow() const override { return true; }
};

// Makes form 32 of the skin as form (a TestBrowserForm) in the container,
// lays it out at the size given and attaches it to the bank manager.
inline void openBrowserForm(TestBrowserForm& form, QZ::PM::MGR::BankManager& manager,
                            QZ::XGL::ResourceManager& resources, BrowserContainer& container, int width, int height)
{
    form.manager = &manager;
    form.setResourceManager(&resources);
    container.createAndAddForm(&form, 32, true);
    if (!form.isInitialized())
        form.init();
    container.resizeForm(form, width, height);
    form.syncBankManager();
}

// Opens the browser as a form of class Form in place of the one open()
// makes.
template <class Form> void openAs(BrowserRig& rig, int width = 200, int height = 400)
{
    if (rig.form != nullptr)
        rig.container.removeForm(rig.form.get());
    rig.form = std::make_unique<Form>();
    openBrowserForm(*rig.form, rig.rig.manager(), rig.resources, rig.container, width, height);
    rig.surface.setSize(width, height, true);
}

struct Browser : BrowserRig {
    Browser()
    {
        first = rig.bank({"Clean", "Crunch", "", "Lead", "Solo"});
        first->setName("Factory");
        second = rig.bank({"Bass"});
        second->setName("Mine");
        rig.manager().selectBank(0, false);
        rig.undo().reset();
        open();
    }
    std::vector<std::string> menuOf(QZ::PM::GUI::ExplorerControl& view, int cell)
    {
        const Point p = centre(view, cell);
        view.getContextMenu().clear();
        view.fillContextMenu(view.getContextMenu(), p);
        std::vector<std::string> out;
        for (int i = 0; i < view.getContextMenu().getEntryCount(); ++i)
            out.push_back(view.getContextMenu().getEntry(i)->text);
        return out;
    }
    // Lead's place replaced by the presets dragged from cell 0, the drag
    // not yet finished.
    void dropOntoLead()
    {
        clickCell(editor(), 0);
        const uint32_t format = form->getPresetDragDropHandle();
        UIA::DragDropData* payload = editor().onGetDragDropData(format);
        UIA::DragDropRequestEventData over;
        over.format = format;
        const Point lead = centre(editor(), 3);
        over.x = lead.x;
        over.y = lead.y;
        ASSERT_TRUE(editor().onEvent(UIA::eEvtDragOver, &over));
        ASSERT_EQ(editor().getDropInfo(), std::make_pair(3, int(QZ::PM::GUI::DNDExplorerControl::eDropReplace)));
        editor().onSetDragDropData(format, payload);
    }
    bool clickCell(QZ::PM::GUI::ExplorerControl& view, int cell, uint32_t modifiers = 0)
    {
        const Point p = centre(view, cell);
        UIA::MouseButtonEventData e;
        e.x = p.x;
        e.y = p.y;
        e.button = 1;
        e.modifiers = modifiers;
        e.action = 1;
        const bool pressed = view.onEvent(UIA::eEvtMouseButton, &e);
        e.action = 2;
        view.onEvent(UIA::eEvtMouseButton, &e);
        return pressed;
    }
    QZ::PM::MGR::Bank* first = nullptr;
    QZ::PM::MGR::Bank* second = nullptr;
};


} // namespace browser_test
