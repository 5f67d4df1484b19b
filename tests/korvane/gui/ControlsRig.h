// Test support for the parameter controls: a product rack with one amplifier
// stand-in named "Zeruz Amp" whose parameters are "Bass" and "Treble"
// (float 0..10, modulatable), "Bright" (bool) and "Channel" (int 0..4), and
// a form surface on which the controls are placed, driven and drawn.
#pragma once

#include "../ParameterFixture.h"
#include "../ProductRack.h"
#include "xgl/ControlTestKit.h"

#include "src/components/AudioOut/AudioOutComponent_COMP.h"
#include "src/gui/Controls/HintHost_GUI.h"
#include "src/gui/HintOwner_GUI.h"
#include "src/gui/Controls/RTControlMenuHost_GUI.h"
#include "src/gui/Controls/RegisterVaneControls_GUI.h"
#include "xgl/src/Forms/FormManager_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

namespace controls_test {

using QZ::VANE::COMP::ParameterBase;
using korvane_test::ParamAudioData;

// The amplifier's unit: the parameter fixture's fields under amplifier names.
class ZeruzAU : public korvane_test::ParamAU {
public:
    void registerParameters() override
    {
        CompAudioBase::registerParameters();
        m_pLevel = registerParameter<float>(new korvane_test::LinearFieldAdaptor<float, &ParamAudioData::m_fLevel>(0, 10),
                                            "Bass", "Bs", QZ::VANE::COMP::CONV::zero_to_ten, true, true);
        m_pDrive = registerParameter<float>(new korvane_test::LinearFieldAdaptor<float, &ParamAudioData::m_fDrive>(0, 10),
                                            "Treble", "Tr", QZ::VANE::COMP::CONV::zero_to_ten, true, true);
        m_pSwitch = registerParameter<bool>(&m_aSwitch, "Bright", "Br", QZ::VANE::COMP::CONV::on_off, true, false);
        m_pMode = registerParameter<int>(&m_aMode, "Channel", "Ch", nullptr, true, false);
        for (ParameterBase* p : {static_cast<ParameterBase*>(m_pLevel), static_cast<ParameterBase*>(m_pDrive)})
            p->setFlags(p->getFlags() | ParameterBase::kAutomatable | ParameterBase::kModulatable);
    }
};

class ZeruzStandIn : public QZ::VANE::COMP::Component {
public:
    static constexpr unsigned long kTableID = 88100;
    unsigned long getComponentsTableID() const override { return kTableID; }
    QZ::VANE::COMP::ComponentAudio* createAudio() override { return new ZeruzAU(); }
    ZeruzAU* unit() const { return static_cast<ZeruzAU*>(getAudio()); }
};

// The product rack's types with the real Audio Out and the amplifier.
inline std::vector<QZ::VANE::COMP::ComponentDescriptor*> typesWithAmp()
{
    auto types = korvane_test::productTypes();
    for (auto*& type : types) {
        if (type->getTableID() == QZ::VANE::COMP::AudioOutComponent::kTableID) {
            delete type;
            type = korvane_test::describe<QZ::VANE::COMP::AudioOutComponent>("Audio Out");
        }
    }
    types.push_back(korvane_test::describe<ZeruzStandIn>("Zeruz Amp"));
    return types;
}

// A UI database that offers the real-time control menu and records where
// it was asked to open.
struct MenuUIDatabase : korvane_test::FakeUIDatabase, QZ::VANE::GUI::RTControlMenuHost {
    using FakeUIDatabase::FakeUIDatabase;
    void showRTControlMenu(const QZ::GP::Point& point, ParameterBase* parameter) override
    {
        menus.push_back({point, parameter});
    }
    struct Menu {
        QZ::GP::Point point;
        ParameterBase* parameter;
    };
    std::vector<Menu> menus;
};

// The product rack's database with that UI database.
class RigDatabase : public korvane_test::TestDatabase {
public:
    RigDatabase() : TestDatabase(typesWithAmp(), false)
    {
        init();
        log().take();
    }
    MenuUIDatabase& menuUI() { return *m_pMenuUI; }

protected:
    QZ::VANE::DB::UIDatabaseBase* createUIDatabase() override { return m_pMenuUI = new MenuUIDatabase(log()); }

private:
    MenuUIDatabase* m_pMenuUI = nullptr;
};

// A form manager that keeps the hint requests of its controls.
struct HintManager : QZ::XGL::FormManager, QZ::VANE::GUI::HintHost {
    void setHintControl(QZ::VANE::GUI::HintOwner* owner, bool delayed) override
    {
        if (owner->canShowHint())
            current = owner;
        requests.push_back(delayed ? "delayed" : "now");
    }
    void resetHintControl(QZ::VANE::GUI::HintOwner* owner, bool) override
    {
        if (owner == current)
            current = nullptr;
        requests.push_back("reset");
    }
    std::string take()
    {
        std::string all;
        for (const std::string& r : requests)
            all += (all.empty() ? "" : " ") + r;
        requests.clear();
        return all;
    }
    QZ::VANE::GUI::HintOwner* current = nullptr;
    std::vector<std::string> requests;
};

// The window side of the hint manager.
struct HintWindow : QZ::XGL::ManagerContainer {
    explicit HintWindow(HintManager& manager) : ManagerContainer(nullptr, &manager, false) {}
    const QZ::UIA::WindowBase* getWindowBase() const override { return nullptr; }
    QZ::UIA::WindowBase* getWindowBase() override { return nullptr; }
};

// A rack with the amplifier in it.
struct AmpRig {
    AmpRig()
    {
        amp = static_cast<ZeruzStandIn*>(db.getComponentsDatabase()->createComponent(int(ZeruzStandIn::kTableID)));
        db.rack().insertComponent(amp, nullptr, true, false, true);
    }
    ParameterBase* bass() const { return amp->unit()->m_pLevel; }
    ParameterBase* treble() const { return amp->unit()->m_pDrive; }
    ParameterBase* bright() const { return amp->unit()->m_pSwitch; }
    ParameterBase* channel() const { return amp->unit()->m_pMode; }
    QZ::PM::UndoBuffer& undo() { return *db.getUndoBuffer(); }
    float value(ParameterBase* p) const
    {
        float v = 0;
        p->getValue(v);
        return v;
    }
    bool undoOnce()
    {
        undo().lockCriticalSection();
        const bool done = undo().undoCommand();
        undo().unlockCriticalSection();
        return done;
    }
    bool redoOnce()
    {
        undo().lockCriticalSection();
        const bool done = undo().redoCommand();
        undo().unlockCriticalSection();
        return done;
    }

    RigDatabase db;
    ZeruzStandIn* amp = nullptr;
};

// Controls on a form surface over the amplifier rack.
struct ControlsTest : xgl_test::FormSurface {
    ControlsTest() { QZ::VANE::GUI::registerVaneControls(); }
    // The controls go before the rack whose parameters they are bound to,
    // as panels are disconnected before their components go.
    ~ControlsTest() override
    {
        form.removeAllControls();
        form.setFormContainer(nullptr);
        QZ::VANE::GUI::deInitVaneControls();
    }
    // Puts the form into a window whose form manager takes hints.
    HintManager& withHints()
    {
        form.setFormContainer(&hints);
        return hints;
    }
    AmpRig rig;
    HintManager hints;
    HintWindow window{hints};
};

} // namespace controls_test
