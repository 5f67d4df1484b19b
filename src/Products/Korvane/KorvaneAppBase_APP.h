// The product's part of the application object: the processor check at
// init and the fully-initialised flag that the editor waits for.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::UIA {
class Application;
}

namespace QZ::VANE::APP {

class KorvaneAppBase {
public:
    // SIMD support bits that satisfy the check: SSE (2) or SSE2 (8).
    static constexpr uint32_t kRequiredSIMD = 0xA;

    virtual ~KorvaneAppBase() = default;
    virtual UIA::Application* getAppPtr() = 0;

    // The processor check: sets the flag and answers true with SSE or SSE2;
    // otherwise shows the requirements message and answers false.
    bool init();
    void deInit(bool) { m_bFullyInitialized = false; }
    bool getIsFullyInitialized() const { return m_bFullyInitialized; }
    static bool checkSystemRequirements();
    static bool meetsRequirements(uint32_t simdSupport) { return (simdSupport & kRequiredSIMD) != 0; }
    static std::string requirementsMessage(const std::string& title);
    bool onEvent(uint32_t, void*) { return false; }
    void showAboutScreen() {}

private:
    bool m_bFullyInitialized = false;
};

} // namespace QZ::VANE::APP
