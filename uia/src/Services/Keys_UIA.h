// The process's key tables, built once at the layer's start from the
// keyboard layout provider that the window system installed (letters get
// no layout mapping without one). A change of layout later is not picked
// up.
#pragma once

#include "uia/src/Services/KeyTables_UIA.h"

#include <cstdint>

namespace QZ::UIA::DETAIL {

class KeyboardLayout;

class Keys {
public:
    // The layout init reads; the caller keeps it alive during init.
    static void setLayoutProvider(const KeyboardLayout* layout) { s_pLayout = layout; }

    // Builds the tables the first time; true.
    static bool init();
    // The tables stay for the rest of the process.
    static void deInit() {}
    static bool isInitialised() { return s_bInit; }

    static void add(uint32_t layerKey, uint32_t macKey, bool position) { s_tables.add(layerKey, macKey, position); }
    static uint32_t macOSToUIA(uint32_t macKey, uint32_t& positionKey)
    {
        return s_tables.macOSToUIA(macKey, positionKey);
    }
    static uint32_t UIAToMacOS(uint32_t layerKey) { return s_tables.UIAToMacOS(layerKey); }

private:
    static KeyTables s_tables;
    static const KeyboardLayout* s_pLayout;
    static bool s_bInit;
};

} // namespace QZ::UIA::DETAIL
