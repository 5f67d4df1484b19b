// Test support for the rack view: the product form manager on the built
// skin with the rack view registered, over a rack of the product's fixed
// stand-ins and components with panels on skin forms: small 300 x 20 (form
// 46), mid and big 480 x 120 (forms 10 and 13). The types: a pedal, an
// amplifier that brings a cabinet head as its automatic follower, and the
// head, which owns one cabinet as a unity group.
#pragma once

#include "PanelRig.h"
#include "RackTypes.h"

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
