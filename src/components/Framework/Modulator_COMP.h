// A modulation source: a named value in -1..1 that its owner writes once per
// control period and that the modulation matrix adds, weighted, to the
// parameters connected to it.
#pragma once

#include <atomic>
#include <string>

namespace QZ::VANE::COMP {

class Component;

class Modulator {
public:
    Modulator();
    virtual ~Modulator();

    void setOwnerComponent(Component* owner) { m_pOwnerComponent = owner; }
    Component* getOwnerComponent() const { return m_pOwnerComponent; }

    void setName(const std::string& name) { m_sName = name; }
    const std::string& getName() const { return m_sName; }

    void setID(const std::string& id) { m_sID = id; }
    const std::string& getID() const { return m_sID; }

    void setSortString(const std::string& sortString) { m_sSortString = sortString; }
    const std::string& getSortString() const { return m_sSortString; }

    float getValue() const { return m_fValue.load(std::memory_order_relaxed); }
    // Stores the value limited to -1..1; below -1 and not-a-number give -1.
    void setValue(float value);

private:
    // Written on the audio thread, read by menus and meters on the main
    // thread: a relaxed atomic keeps the store indivisible.
    std::atomic<float> m_fValue;
    Component* m_pOwnerComponent;
    std::string m_sName;
    std::string m_sID;
    std::string m_sSortString;
};

} // namespace QZ::VANE::COMP
