/*
 * Queries processor identification leaves through a replaceable function and decodes their bit
 * fields into the caller's outputs. Leaves 0 and 0x80000000 come first in their ranges, because
 * Result::call() stores the highest leaf of each range in the shared uMaxCall fields, and these
 * limit which further leaves are asked. The vendor text then selects how the type and the core
 * counts are derived.
 */
#include "gp/src/Common/IA32_GP.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace QZ::GP::IA32 {

uint32_t CPUID::Standard::uMaxCall = 0;
uint32_t CPUID::Extended::uMaxCall = 0;

void CPUID::call(unsigned int* registers, unsigned int leaf)
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned int a, b, c, d;
    // registers[2] is the sub-leaf on entry, so it is overwritten only after the instruction has
    // run.
    __cpuid_count(leaf, registers[2], a, b, c, d);
    registers[0] = a;
    registers[1] = b;
    registers[2] = c;
    registers[3] = d;
#else
    (void)leaf;
    // Zeros decode to vendor 0, one core and the placeholder name.
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
#endif
}

// Use a fresh Result for each leaf: a second call on the same object would pass the previous ECX
// as the sub-leaf.
void CPUID::Result::call(unsigned int leaf, CallFunction function)
{
    m_registers[0] = leaf;
    function(m_registers, leaf);
    if (leaf == 0)
        Standard::uMaxCall = m_registers[0];
    else if (leaf == 0x80000000u)
        Extended::uMaxCall = m_registers[0];
}

namespace {

constexpr uint32_t bit(uint32_t value, unsigned n)
{
    return (value >> n) & 1u;
}

// count must stay below 32, as a shift by the full width is undefined.
constexpr uint32_t bits(uint32_t value, unsigned low, unsigned count)
{
    return (value >> low) & ((1u << count) - 1u);
}

// Appends the lowest byte first: 0x756E6547 becomes "Genu".
void appendRegister(std::string& text, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        text.push_back(char((value >> (8 * i)) & 0xFF));
}

} // namespace

void getCPUCaps(uint32_t& simd, uint32_t& features, uint32_t& coresPerPackage,
                uint32_t& unitsPerCore, uint32_t& vendor, uint32_t& type, uint32_t& family,
                uint32_t& model, uint32_t& revision, std::string& name)
{
    getCPUCaps(&CPUID::call, simd, features, coresPerPackage, unitsPerCore, vendor, type, family,
               model, revision, name);
}

void getCPUCaps(CPUID::CallFunction function, uint32_t& simd, uint32_t& features,
                uint32_t& coresPerPackage, uint32_t& unitsPerCore, uint32_t& vendor,
                uint32_t& type, uint32_t& family, uint32_t& model, uint32_t& revision,
                std::string& name)
{
    simd = 0;
    features = 0;
    unitsPerCore = 1;
    coresPerPackage = 1;

    CPUID::Result leaf0;
    leaf0.call(0, function);
    std::string vendorText;
    // The processor spreads the vendor text over EBX, EDX, ECX; in any other order the comparisons
    // below would fail.
    appendRegister(vendorText, leaf0.ebx());
    appendRegister(vendorText, leaf0.edx());
    appendRegister(vendorText, leaf0.ecx());
    const uint32_t standardMax = CPUID::Standard::uMaxCall;

    // Declared outside the test so that its registers read as zero, and its flags as absent, when
    // leaf 1 is not asked.
    CPUID::Result leaf1;
    if (standardMax != 0) {
        leaf1.call(1, function);
        // EAX 0x000306A9 gives family 6, model 10, revision 9; the extended family and model bits
        // higher up are not added.
        family = bits(leaf1.eax(), 8, 4);
        model = bits(leaf1.eax(), 4, 4);
        revision = bits(leaf1.eax(), 0, 4);
        if (bit(leaf1.edx(), 23))
            simd |= 0x1; // MMX
        if (bit(leaf1.edx(), 25))
            simd |= 0x2; // SSE
        if (bit(leaf1.edx(), 26))
            simd |= 0x8; // SSE2
        if (bit(leaf1.ecx(), 0))
            simd |= 0x10; // SSE3
    }

    CPUID::Result extended0;
    extended0.call(0x80000000u, function);
    const uint32_t extendedMax = CPUID::Extended::uMaxCall;
    CPUID::Result extended1;
    std::string brand;
    // Below 0x80000001 the answer is no extended maximum at all (older
    // processors repeat a standard leaf there).
    if (extendedMax >= 0x80000001u) {
        extended1.call(0x80000001u, function);
        if (bit(extended1.edx(), 29))
            features |= 0x2; // 64-bit mode
        if (bit(extended1.edx(), 20))
            features |= 0x4; // no-execute
        // Each leaf holds 16 characters, so the brand has at most 48; a lower maximum shortens it.
        for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u && leaf <= extendedMax; ++leaf) {
            CPUID::Result part;
            part.call(leaf, function);
            appendRegister(brand, part.eax());
            appendRegister(brand, part.ebx());
            appendRegister(brand, part.ecx());
            appendRegister(brand, part.edx());
        }
    }

    if (vendorText == "GenuineIntel") {
        vendor = 1;
        if (family == 6)
            type = model <= 12 ? 1 : 3;
        else if (family == 15)
            type = 2;
        else
            type = 0;
        // EBX holds a usable count of logical processors only when this flag is set.
        if (bit(leaf1.edx(), 28)) {
            unitsPerCore = bits(leaf1.ebx(), 16, 8); // logical processors per package
            if (standardMax >= 4) {
                CPUID::Result leaf4;
                leaf4.call(4, function);
                // The field is the number of cores minus one. With 3 here and 8 logical
                // processors, there are 4 cores of 2 units each, and both feature bits are set.
                coresPerPackage = bits(leaf4.eax(), 26, 6) + 1;
                if (coresPerPackage > 1)
                    features |= 0x8;
                // The division gives 0 when fewer logical processors than cores are reported; the
                // test below restores 1.
                unitsPerCore /= coresPerPackage;
                if (unitsPerCore > 1)
                    features |= 0x1;
            }
            if (unitsPerCore == 0)
                unitsPerCore = 1; // a processor that reports no units tells nothing
        }
    } else if (vendorText == "AuthenticAMD") {
        vendor = 2;
        type = family == 6 ? 4 : family == 15 ? 5 : 0;
        if (bit(extended1.edx(), 30))
            simd |= 0x4;
        if (extendedMax >= 0x80000008u) {
            CPUID::Result leaf8;
            leaf8.call(0x80000008u, function);
            const uint32_t sizeBits = bits(leaf8.ecx(), 12, 4);
            // A nonzero size field is an exponent, so 3 gives 8 cores; otherwise the low byte
            // holds the count minus one, so 5 gives 6.
            coresPerPackage = sizeBits != 0 ? (1u << sizeBits) : bits(leaf8.ecx(), 0, 8) + 1;
            if (coresPerPackage > 1)
                features |= 0x8;
        }
    } else if (vendorText == "CyrixInstead") {
        vendor = 5;
    } else if (vendorText == "GenuineTMx86") {
        vendor = 6;
    } else {
        vendor = 0;
    }

    brand.resize(std::strlen(brand.c_str())); // up to the first NUL
    // Drops leading blanks; an empty or all-blank brand yields the placeholder.
    const size_t first = brand.find_first_not_of(' ');
    name = first == std::string::npos ? std::string("<Unkown>") : brand.substr(first);
}

} // namespace QZ::GP::IA32
