// A rack with the host input followed by the dynamics components under test,
// and stereo runs through it.
#pragma once

#include "ComponentHarness.h"

#include "src/components/Framework/ComponentDescriptorBase_COMP.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace korvane_test {

// A new component of type T, created through a descriptor as the registry
// does and inserted at the end of the rack.
template <class T>
T* insertComponent(RackHarness& rack)
{
    ComponentDescriptorBase<T> descriptor("", T::kTableID, 0u, 0u, "Vol", "");
    T* component = static_cast<T*>(descriptor.create());
    rack.insert(component);
    return component;
}

using Insert = std::function<Component*(RackHarness&)>;

template <class T>
Insert inserter()
{
    return [](RackHarness& rack) -> Component* { return insertComponent<T>(rack); };
}

struct StereoRun {
    std::vector<float> left;
    std::vector<float> right;
};

class DynamicsRack : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_rack = std::make_unique<RackHarness>(&m_db);
        m_rack->insert(new HostInComponent());
    }

    template <class T>
    T* insert()
    {
        return insertComponent<T>(*m_rack);
    }

    StereoRun run(const std::vector<float>& left, const std::vector<float>& right)
    {
        StereoRun out{std::vector<float>(left.size()), std::vector<float>(left.size())};
        m_rack->process(left.data(), right.data(), out.left.data(), out.right.data(), static_cast<int>(left.size()));
        return out;
    }
    StereoRun run(const std::vector<float>& both) { return run(both, both); }

    static ParameterBase* parameter(Component* c, const char* name)
    {
        ParameterBase* p = c->getAudio()->findParameterByName(name);
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    static float value(Component* c, const char* name)
    {
        float v = -1.0f;
        parameter(c, name)->getValue(v);
        return v;
    }
    static void set(Component* c, const char* name, float v) { parameter(c, name)->setValue(v); }

    FakeDatabase m_db;
    std::unique_ptr<RackHarness> m_rack;
};

} // namespace korvane_test
