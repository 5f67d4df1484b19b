// The "Vol" components in the product's real engine: the components under
// test between the real fixed input and output, and stereo runs through them.
#pragma once

#include "ProductEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace korvane_test {

using Insert = std::function<Component*(ProductDatabase&)>;

template <class T>
Insert inserter()
{
    return [](ProductDatabase& db) -> Component* { return insertComponent<T>(db); };
}

class DynamicsRack : public ::testing::Test {
protected:
    template <class T>
    T* insert()
    {
        T* component = insertComponent<T>(m_db);
        // Past the 10 ms fade-in that follows the compilation.
        runRack(m_db, std::vector<float>(512), std::vector<float>(512));
        return component;
    }

    StereoRun run(const std::vector<float>& left, const std::vector<float>& right) { return runRack(m_db, left, right); }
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

    ProductDatabase m_db;
};

} // namespace korvane_test
