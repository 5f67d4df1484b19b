// Test support for the rack view: the product form manager on the built
// skin with the rack view registered, over a rack of the product's fixed
// stand-ins and components with panels on skin forms: small 300 x 20 (form
// 46), mid and big 480 x 120 (forms 10 and 13). The types: a pedal, an
// amplifier that brings a cabinet head as its automatic follower, and the
// head, which owns one cabinet as a unity group.
#pragma once

#include "../ProductRack.h"
#include "PanelRig.h"

#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "src/gui/Rack/RackFrame_GUI.h"
#include "src/gui/Rack/Rack_GUI.h"
#include "src/gui/Rack/RegisterRackView_GUI.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

namespace rack_test {

using QZ::GP::Point;
using QZ::GP::Rect;
using QZ::VANE::COMP::Component;
using QZ::VANE::GUI::Rack;
using QZ::VANE::GUI::RackFrame;

template <unsigned long kID>
class PanelledStandIn : public Component {
public:
    static constexpr unsigned long kTableID = kID;
    unsigned long getComponentsTableID() const override { return kID; }
    QZ::VANE::COMP::ComponentAudio* createAudio() override { return new korvane_test::GainStageAU(); }
    uint32_t getSmallUIID() const override { return 46; }
    uint32_t getMidUIID() const override { return 10; }
    uint32_t getBigUIID() const override { return 13; }
};

using PedalStandIn = PanelledStandIn<88400>;

class CabStandIn : public PanelledStandIn<88300> {
public:
    const Component* getMasterForImplictComponent() const override { return m_pHead != nullptr ? m_pHead : this; }
    const Component* m_pHead = nullptr;
};

class HeadStandIn : public PanelledStandIn<88200> {
public:
    int getNumImplicitSubComponents() const override { return 1; }
    Component* getImplicitSubComponent(int) const override
    {
        if (m_pCab == nullptr) {
            m_pCab = new CabStandIn();
            m_pCab->m_pHead = this;
            announceDatabase(m_pCab);
        }
        return m_pCab;
    }

private:
    mutable CabStandIn* m_pCab = nullptr;
};

class AmpStandIn : public PanelledStandIn<88100> {
public:
    bool wantsAutoFollowingComponents() const override { return true; }
    int getNumAutoFollowingComponents() const override { return 1; }
    unsigned long getAutoFollowingComponentID(int) const override { return HeadStandIn::kTableID; }
};

inline std::vector<QZ::VANE::COMP::ComponentDescriptor*> rackTypes()
{
    auto types = korvane_test::productTypes();
    types.push_back(korvane_test::describe<PedalStandIn>("Pedal"));
    types.push_back(korvane_test::describe<AmpStandIn>("Amp"));
    types.push_back(korvane_test::describe<HeadStandIn>("Head"));
    types.push_back(korvane_test::describe<CabStandIn>("Cab"));
    return types;
}

class RackDatabase : public korvane_test::TestDatabase {
public:
    explicit RackDatabase(bool initialise = true) : TestDatabase(rackTypes(), false)
    {
        if (initialise) {
            init();
            log().take();
        }
    }
    QZ::VANE::DB::UIDatabaseKV& kv() { return *m_pKV; }

protected:
    QZ::VANE::DB::UIDatabaseBase* createUIDatabase() override { return m_pKV = new QZ::VANE::DB::UIDatabaseKV(); }

private:
    QZ::VANE::DB::UIDatabaseKV* m_pKV = nullptr;
};

struct SkinModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

struct Windowless : QZ::XGL::ManagerContainer {
    using ManagerContainer::ManagerContainer;
    const QZ::UIA::WindowBase* getWindowBase() const override { return nullptr; }
    QZ::UIA::WindowBase* getWindowBase() override { return nullptr; }
};

// The skin and its class registries for a form manager of the editor.
struct EditorSkin {
    EditorSkin()
    {
        module.create();
        QZ::UIA::s_theResourceMap.clear();
        EXPECT_TRUE(QZ::UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER));
        QZ::XGL::registerStandardControls();
        QZ::VANE::GUI::registerVaneControls();
        QZ::VANE::GUI::registerRackViewClasses();
        EXPECT_TRUE(resources.init(1, 1));
    }
    ~EditorSkin()
    {
        QZ::VANE::GUI::deInitVaneControls();
        QZ::XGL::Form::unregisterAllFormClasses();
        resources.deInit();
        QZ::UIA::s_theResourceMap.clear();
        module.destroy();
    }
    SkinModule module;
    QZ::XGL::ResourceManager resources;
};

// The editor's form manager with the rack view 600 x 400 over the rack.
struct RackTest : xgl_test::RegionPool {
    RackTest()
    {
        forms->setManagerContainer(&container);
        container.setResourceManager(&skin.resources);
        forms->createAndAddForms();
        // The fixed stand-ins have no panel forms: put away, so the frames
        // are those of the components a test adds.
        for (Component* c = db.rack().getComponentList(); c != nullptr; c = c->getNext())
            if (c->isFix())
                c->setComponentVisible(false);
        forms->setDatabase(&db);
        rack = dynamic_cast<Rack*>(forms->getRack());
        if (rack != nullptr)
            forms->resizeForm(*rack, 600, 400);
    }
    ~RackTest() override
    {
        delete forms;
        forms = nullptr;
    }
    template <class T>
    T* add(Component* before = nullptr)
    {
        auto* c = static_cast<T*>(db.getComponentsDatabase()->createComponent(int(T::kTableID)));
        db.rack().insertComponent(c, before, true, false, true);
        return c;
    }
    // The end of an outermost event.
    void afterEvent() { db.kv().postEventHandler(0); }
    std::vector<RackFrame*> frames() const
    {
        std::vector<RackFrame*> out;
        for (auto* control : rack->getControls())
            if (auto* frame = dynamic_cast<RackFrame*>(control))
                out.push_back(frame);
        return out;
    }
    bool undoOnce()
    {
        auto& undo = *db.getUndoBuffer();
        undo.lockCriticalSection();
        const bool done = undo.undoCommand();
        undo.unlockCriticalSection();
        return done;
    }
    bool redoOnce()
    {
        auto& undo = *db.getUndoBuffer();
        undo.lockCriticalSection();
        const bool done = undo.redoCommand();
        undo.unlockCriticalSection();
        return done;
    }
    // The table IDs of the user's part of the chain, from the top.
    std::vector<unsigned long> userChain()
    {
        std::vector<unsigned long> out;
        for (Component* c = db.rack().getComponentList(); c != nullptr; c = c->getNext())
            if (!c->isFix())
                out.push_back(c->getComponentsTableID());
        return out;
    }

    EditorSkin skin;
    RackDatabase db;
    QZ::VANE::GUI::KorvaneFormManagerKV* forms = new QZ::VANE::GUI::KorvaneFormManagerKV();
    Windowless container{nullptr, forms, false};
    Rack* rack = nullptr;
};

} // namespace rack_test
