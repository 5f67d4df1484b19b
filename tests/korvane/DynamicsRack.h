// The "Vol" components in the product's real engine: a Database with the
// product's registry, a rack of host input, the components under test and
// host output, and stereo runs through it.
#pragma once

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace korvane_test {

// The product's Database, initialised for its lifetime (44100 Hz, 128-frame
// periods), with host input and output in its rack. Audio is not started:
// a compile swaps at once and the next block fades in over 10 ms.
class ProductDatabase : public DB::Database {
public:
    ProductDatabase()
    {
        init();
        setSampleRate(44100.0f);
        insertIntoRack(*this, new HostInComponent());
        insertIntoRack(*this, new HostOutComponent());
    }
    ~ProductDatabase() override { deInit(); }

    AUDIO::Rack& audioRack() { return getSoundDatabase()->getRack()->getAudioRack(); }
};

// A new component of type T from the registry, inserted in front of the host
// output.
template <class T>
T* insertComponent(ProductDatabase& db)
{
    auto* component = static_cast<T*>(db.getComponentsDatabase()->createComponent(T::kTableID));
    EXPECT_NE(component, nullptr) << T::kTableID;
    insertIntoRack(db, component);
    return component;
}

using Insert = std::function<Component*(ProductDatabase&)>;

template <class T>
Insert inserter()
{
    return [](ProductDatabase& db) -> Component* { return insertComponent<T>(db); };
}

struct StereoRun {
    std::vector<float> left;
    std::vector<float> right;
};

// The host's frames through the rack in host blocks of 128 frames.
inline StereoRun runRack(ProductDatabase& db, const std::vector<float>& left, const std::vector<float>& right)
{
    HostBlock block(static_cast<int>(left.size()));
    block.in(0) = left;
    block.in(1) = right;
    for (int offset = 0; offset < block.frames(); offset += 128)
        block.run(db.audioRack(), offset, std::min(128, block.frames() - offset));
    return {block.out(0), block.out(1)};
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
