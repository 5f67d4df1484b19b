// The rack view's test types, without the test framework (the benchmarks
// use them too): components with panels on skin forms, small 300 x 20
// (form 46), mid and big 480 x 120 (forms 10 and 13): a pedal, an amplifier
// that brings a cabinet head as its automatic follower, and the head, which
// owns one cabinet as a unity group; a Database of the product's fixed
// stand-ins and these types with the product's UI database; a module and a
// windowless container for a form manager on the built skin.
#pragma once

#include "../ProductRack.h"

#include "src/database/UIDatabaseKV_DB.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"

namespace rack_test {

using QZ::VANE::COMP::Component;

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

} // namespace rack_test
