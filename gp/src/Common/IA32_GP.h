// The processor identification instruction and the decoding of its answers
// into the system information's processor fields.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::GP::IA32 {

class CPUID {
public:
    // Executes one identification call: registers[0] is the leaf (EAX on
    // entry), registers[2] the sub-leaf (ECX); the answers replace EAX, EBX,
    // ECX, EDX in registers[0..3].
    using CallFunction = void (*)(unsigned int* registers, unsigned int leaf);

    // The processor's own instruction (all zero on other processor families).
    static void call(unsigned int* registers, unsigned int leaf);

    struct Standard {
        static uint32_t uMaxCall; // highest standard leaf, from leaf 0
    };
    struct Extended {
        static uint32_t uMaxCall; // highest extended leaf, from 0x80000000
    };

    // One call's four registers, zero after construction (so leaves with
    // sub-leaves give sub-leaf 0).
    class Result {
    public:
        // Calls the leaf; leaf 0 and 0x80000000 also record the maxima.
        void call(unsigned int leaf, CallFunction function = &CPUID::call);

        uint32_t eax() const { return m_registers[0]; }
        uint32_t ebx() const { return m_registers[1]; }
        uint32_t ecx() const { return m_registers[2]; }
        uint32_t edx() const { return m_registers[3]; }
        const unsigned int* registers() const { return m_registers; }

    private:
        unsigned int m_registers[4] = {0, 0, 0, 0};
    };
};

// Fills the processor fields of the system information from the processor.
void getCPUCaps(uint32_t& simd, uint32_t& features, uint32_t& coresPerPackage,
                uint32_t& unitsPerCore, uint32_t& vendor, uint32_t& type, uint32_t& family,
                uint32_t& model, uint32_t& revision, std::string& name);

// The same from any source of identification answers (tests feed recorded
// processors through it).
void getCPUCaps(CPUID::CallFunction function, uint32_t& simd, uint32_t& features,
                uint32_t& coresPerPackage, uint32_t& unitsPerCore, uint32_t& vendor,
                uint32_t& type, uint32_t& family, uint32_t& model, uint32_t& revision,
                std::string& name);

} // namespace QZ::GP::IA32
