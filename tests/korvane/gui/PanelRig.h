// Test support for component panels: the amplifier rack of ControlsRig.h
// with the product's UI database (context menu, drag data), which records
// the rack-view requests a panel makes, and a panel class with a full
// header built in code: on/off switch 33, small/mid/big view switches
// 41/42/31, delete switch 32, preset name field 40, preset menu 39, a label
// 50 and a "Bass" knob 60.
#pragma once

#include "ControlsRig.h"

#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "src/gui/Controls/VaneSelectorControl_GUI.h"
#include "src/gui/Controls/VaneSwitchControl_GUI.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"
#include "xgl/src/Controls/LabelControl_XGL.h"
#include "xgl/src/Controls/TextEditControl_XGL.h"

#include <memory>
#include <utility>
#include <vector>

namespace panel_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::VANE::COMP::Component;
using QZ::VANE::COMP::ComponentUI;

// Both overrides only append to a vector and move nothing on screen, so a test reads the panel's
// requests back in the order they were made.
struct PanelUIDatabase : QZ::VANE::DB::UIDatabaseKV {
    void scrollRackToComponent(Component* component, bool deferred) override
    {
        scrolls.push_back({component, deferred});
    }
    // The second component is dropped; only the one being dragged is recorded.
    void startRackDragNDrop(Component* component, Component*) override { drags.push_back(component); }
    std::vector<std::pair<Component*, bool>> scrolls;
    std::vector<Component*> drags;
};

class PanelDatabase : public korvane_test::TestDatabase {
public:
    // init() is called from this body and not from the base constructor, because a virtual call
    // made during base construction would not reach createUIDatabase() below.
    PanelDatabase() : TestDatabase(controls_test::typesWithAmp(), false)
    {
        init();
        log().take();
    }
    PanelUIDatabase& panelUI() { return *m_pPanelUI; }

protected:
    // The typed pointer is kept next to the returned base pointer so that panelUI() needs no cast.
    // A further call would make it follow the newer object.
    QZ::VANE::DB::UIDatabaseBase* createUIDatabase() override { return m_pPanelUI = new PanelUIDatabase(); }

private:
    // This initializer runs after the base constructor and before the body. A pointer stored
    // during base construction would be reset to null here, one more reason for init() to wait for
    // the body.
    PanelUIDatabase* m_pPanelUI = nullptr;
};

// The ids are written twice, in the constructor and in the getters the base class asks, and the
// two must agree.
class HeaderPanel : public ComponentUI {
public:
    HeaderPanel()
    {
        resize(Point(400, 100));
        add(new QZ::VANE::GUI::VaneSwitchControl(), 33, Rect(0, 0, 10, 10));
        add(new QZ::VANE::GUI::HintSwitch(), 41, Rect(10, 0, 20, 10));
        add(new QZ::VANE::GUI::HintSwitch(), 42, Rect(20, 0, 30, 10));
        add(new QZ::VANE::GUI::HintSwitch(), 31, Rect(30, 0, 40, 10));
        add(new QZ::VANE::GUI::HintSwitch(), 32, Rect(40, 0, 50, 10));
        add(new QZ::XGL::TextEditControl(), 40, Rect(50, 0, 150, 12));
        add(new QZ::XGL::ButtonMenuControl(), 39, Rect(150, 0, 170, 12));
        add(new QZ::XGL::LabelControl(), 50, Rect(0, 40, 100, 60));
        add(new QZ::VANE::GUI::VaneSelectorControl(), 60, Rect(200, 40, 240, 80));
    }
    int getPresetNameTextEditID() const override { return 40; }
    int getPresetButtonMenuID() const override { return 39; }
    int getSwitchToSmallViewID() const override { return 41; }
    int getSwitchToMidViewID() const override { return 42; }
    int getSwitchToBigViewID() const override { return 31; }
    int getDeleteComponentSwitchID() const override { return 32; }
    int getOnOffSwitchID() const override { return 33; }
    // The base class registers its own controls first, then knob 60 is tied to "Bass". The knob
    // exists by then because the constructor adds it.
    void registerParameterControls() override
    {
        ComponentUI::registerParameterControls();
        ConnectCapsulePoller<QZ::VANE::GUI::VaneSelectorControl>::connect(this, 60, "Bass");
    }
    // Gives null when the control is of another class than T.
    template <class T>
    T* control(unsigned id) const
    {
        return dynamic_cast<T*>(getControl(id));
    }
    // The cast result is used directly, so the id must name a HintSwitch, such as 41, 42, 31 or
    // 32.
    std::string hint(unsigned id) const { return control<QZ::VANE::GUI::HintSwitch>(id)->getHintTextString(); }

private:
    // Id and position are set before the form receives the control, and later access goes through
    // the id.
    void add(QZ::XGL::Control* control, unsigned id, const Rect& rect)
    {
        control->setID(id);
        control->setPosition(rect);
        addControl(control);
    }
};

// The amplifier in the rack and a panel of it, bound as its mid panel.
struct PanelTest : xgl_test::RegionPool {
    // The constructor only puts the amplifier in the rack. The panel pointer stays empty until a
    // test calls bind().
    PanelTest()
    {
        amp = static_cast<controls_test::ZeruzStandIn*>(
            db.getComponentsDatabase()->createComponent(int(controls_test::ZeruzStandIn::kTableID)));
        db.rack().insertComponent(amp, nullptr, true, false, true);
    }
    // The panel must go before db, which holds the component it was bound to. Declaring panel
    // after db gives the same order.
    ~PanelTest() override { panel.reset(); }
    // A panel of the component's current view, initialised.
    template <class Panel = HeaderPanel>
    Panel& bind(Component* component)
    {
        auto* made = new Panel();
        // The fixture owns the panel, so a second bind() deletes the earlier one and ends the
        // references handed out for it.
        panel.reset(made);
        switch (component->getViewMode()) {
        case Component::eSmall:
            component->setSmallUI(made);
            break;
        case Component::eBig:
            component->setBigUI(made);
            break;
        default:
            component->setMidUI(made);
            break;
        }
        // init() comes last, when the component already knows the panel.
        made->init();
        return *made;
    }
    HeaderPanel& bind() { return bind<HeaderPanel>(amp); }
    QZ::PM::UndoBuffer& undo() { return *db.getUndoBuffer(); }
    // The undo command runs inside the buffer's critical section, and its result is kept until the
    // lock is released.
    bool undoOnce()
    {
        undo().lockCriticalSection();
        const bool done = undo().undoCommand();
        undo().unlockCriticalSection();
        return done;
    }
    QZ::VANE::DB::RackSelection& selection() { return db.getRackSelection(); }

    PanelDatabase db;
    controls_test::ZeruzStandIn* amp = nullptr;
    std::unique_ptr<ComponentUI> panel;
};

} // namespace panel_test
