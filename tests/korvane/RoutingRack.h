// Test support for the parallel paths: a rack with the fixed stand-ins of
// ProductRack.h (audio in and audio out carry the host's signal), the real
// Split and CrossOver parts and the gain stage, edits through the rack
// model's undoable commands, and stereo runs through the compiled rack.
#pragma once

#include "ProductRack.h"

#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/CrossOver/CrossOverB_COMP.h"
#include "src/components/CrossOver/CrossOverMix_COMP.h"
#include "src/components/Split/SplitA_COMP.h"
#include "src/components/Split/SplitB_COMP.h"
#include "src/components/Split/SplitMix_COMP.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace korvane_test {

using QZ::VANE::COMP::CrossOverA;
using QZ::VANE::COMP::CrossOverB;
using QZ::VANE::COMP::CrossOverMix;
using QZ::VANE::COMP::SplitA;
using QZ::VANE::COMP::SplitB;
using QZ::VANE::COMP::SplitBaseA;
using QZ::VANE::COMP::SplitBaseB;
using QZ::VANE::COMP::SplitBaseMix;
using QZ::VANE::COMP::SplitMix;

// The product rack's types with the real parallel-path parts.
inline std::vector<QZ::VANE::COMP::ComponentDescriptor*> routingTypes()
{
    std::vector<QZ::VANE::COMP::ComponentDescriptor*> types;
    for (QZ::VANE::COMP::ComponentDescriptor* d : productTypes()) {
        const unsigned long id = d->getTableID();
        if (id == 7000 || id == 8000 || id == 9000)
            delete d; // the stand-ins give way to the real parts
        else
            types.push_back(d);
    }
    for (auto* d : {describe<SplitA>("Split A"), describe<SplitB>("Split B"), describe<SplitMix>("Split Mix"),
                    describe<CrossOverA>("CrossOver A"), describe<CrossOverB>("CrossOver B"),
                    describe<CrossOverMix>("CrossOver Mix")})
        types.push_back(d);
    return types;
}

struct StereoOut {
    std::vector<float> left;
    std::vector<float> right;
};

class RoutingRack : public ::testing::Test {
protected:
    RoutingRack() : m_db(routingTypes()) {}

    DB::Rack& rack() { return m_db.rack(); }
    Component* create(unsigned long id) { return m_db.getComponentsDatabase()->createComponent(static_cast<int>(id)); }
    // A new A with its B and Mix, inserted before `before` (at the append
    // position when null), as the rack view does with a new split.
    template <class A>
    A* addSplit(Component* before = nullptr)
    {
        auto* a = static_cast<A*>(create(A::kTableID));
        rack().insertComponent(a, before, true, false, true);
        return a;
    }
    // One part alone, without its A (as a damaged preset could hold it).
    Component* addAlone(unsigned long id, Component* before = nullptr)
    {
        Component* c = create(id);
        rack().insertComponent(c, before, true, false, false);
        return c;
    }
    std::vector<Component*> user() { return userComponents(rack()); }
    template <class T = float>
    void set(Component* c, const char* name, T value)
    {
        c->getAudio()->findParameterByName(name)->setValue(value);
    }
    // Constant host input through the rack, one host block of 128 frames
    // at a time; the last frame of the output.
    std::pair<float, float> settle(float left, float right, int frames = 4096)
    {
        HostBlock block(frames, left, right);
        for (int offset = 0; offset < frames; offset += 128)
            block.run(m_db.audioRack(), offset, 128);
        return {block.out(0).back(), block.out(1).back()};
    }
    // Any host input through the rack (a multiple of 128 frames).
    StereoOut run(const std::vector<float>& left, const std::vector<float>& right)
    {
        HostBlock block(static_cast<int>(left.size()));
        block.in(0) = left;
        block.in(1) = right;
        for (int offset = 0; offset < block.frames(); offset += 128)
            block.run(m_db.audioRack(), offset, 128);
        return {block.out(0), block.out(1)};
    }

    FixedRackDatabase m_db;
};

} // namespace korvane_test
