/*
 * Feeds recorded CPUID answers to the processor detection and checks what it derives from them.
 * Each test fills a map from leaf number to register values, and run passes it to getCPUCaps
 * through a callback. The callback is a plain function without a context argument, so the map
 * travels through a file-level pointer that is set just for the duration of the call. The last
 * test asks the real processor.
 */
#include "gp/src/Common/IA32_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace IA32_test {

using namespace QZ::GP::IA32;

namespace {

struct Regs {
    uint32_t a = 0, b = 0, c = 0, d = 0;
};

// A recorded processor: its answers by leaf.
std::map<unsigned int, Regs>* s_pFake = nullptr;

void fakeCall(unsigned int* r, unsigned int leaf)
{
    // A leaf that was not recorded answers with four zeros, so a test lists only the leaves it
    // cares about.
    const auto it = s_pFake->find(leaf);
    const Regs x = it == s_pFake->end() ? Regs{} : it->second;
    r[0] = x.a;
    r[1] = x.b;
    r[2] = x.c;
    r[3] = x.d;
}

uint32_t word(const char* four)
{
    uint32_t v = 0;
    std::memcpy(&v, four, 4); // little-endian register bytes, as the processor gives them
    return v;
}

Regs vendorLeaf(uint32_t maxLeaf, const char* vendor12)
{
    // The vendor text is spread over EBX, EDX, ECX in that order, while Regs lists c before d.
    // "GenuineIntel" therefore puts "Genu" in b, "ntel" in c and "ineI" in d.
    return {maxLeaf, word(vendor12), word(vendor12 + 8), word(vendor12 + 4)};
}

// EAX of leaf 1 from family, model, stepping.
uint32_t signature(uint32_t family, uint32_t model, uint32_t stepping)
{
    // Each field has four bits here, so the arguments must stay below 16: family 6, model 9,
    // stepping 5 gives 0x695.
    return (family << 8) | (model << 4) | stepping;
}

// Brand leaves 0x80000002..4 for a text of at most 48 characters.
void putBrand(std::map<unsigned int, Regs>& p, const std::string& text)
{
    // Zero filled, so a shorter text is followed by terminating zeros. Each of the three leaves
    // carries 16 of the 48 bytes.
    char buf[48] = {};
    std::memcpy(buf, text.data(), std::min<size_t>(text.size(), 48));
    for (unsigned i = 0; i < 3; ++i)
        p[0x80000002u + i] = {word(buf + 16 * i), word(buf + 16 * i + 4), word(buf + 16 * i + 8),
                              word(buf + 16 * i + 12)};
}

// The type starts at 99, a value none of the tests expects from detection, to show when getCPUCaps
// leaves it unwritten.
struct Caps {
    uint32_t simd = 0, features = 0, coresPerPackage = 0, unitsPerCore = 0, vendor = 0,
             type = 99, family = 0, model = 0, revision = 0;
    std::string name;
};

Caps run(std::map<unsigned int, Regs>& processor)
{
    s_pFake = &processor;
    Caps c;
    getCPUCaps(&fakeCall, c.simd, c.features, c.coresPerPackage, c.unitsPerCore, c.vendor, c.type,
               c.family, c.model, c.revision, c.name);
    s_pFake = nullptr;
    return c;
}

constexpr uint32_t kMMX = 1u << 23, kSSE = 1u << 25, kSSE2 = 1u << 26, kHTT = 1u << 28;

} // namespace

TEST(IA32, SimdFlagsFromLeafOne)
{
    std::map<unsigned int, Regs> p;
    p[0] = vendorLeaf(1, "GenuineIntel");
    p[1] = {signature(6, 9, 5), 0, 0, kMMX | kSSE | kSSE2};
    // MMX, SSE and SSE2 together make 0xB; SSE3 then adds 0x10.
    EXPECT_EQ(run(p).simd, 0xBu);
    p[1].c = 1; // SSE3
    const Caps c = run(p);
    EXPECT_EQ(c.simd, 0x1Bu);
    EXPECT_EQ(c.family, 6u);
    EXPECT_EQ(c.model, 9u);
    EXPECT_EQ(c.revision, 5u);
    // The highest leaf is kept in a static member that still holds the value of the last run.
    EXPECT_EQ(CPUID::Standard::uMaxCall, 1u);
}

TEST(IA32, IntelTypeByFamilyAndModel)
{
    struct Case {
        uint32_t family, model, type;
    } cases[] = {{6, 14, 3}, {6, 13, 3}, {6, 12, 1}, {6, 9, 1}, {15, 2, 2}, {5, 4, 0}};
    for (const Case& k : cases) {
        std::map<unsigned int, Regs> p;
        p[0] = vendorLeaf(1, "GenuineIntel");
        p[1] = {signature(k.family, k.model, 0), 0, 0, 0};
        const Caps c = run(p);
        EXPECT_EQ(c.vendor, 1u);
        EXPECT_EQ(c.type, k.type) << k.family << "/" << k.model;
    }
}

TEST(IA32, IntelUnitsAndCores)
{
    std::map<unsigned int, Regs> p;
    // The maximum is 4 because the core count is read from leaf 4.
    p[0] = vendorLeaf(4, "GenuineIntel");
    p[1] = {signature(6, 15, 0), 0, 0, 0}; // no bit 28: nothing is told
    Caps c = run(p);
    EXPECT_EQ(c.unitsPerCore, 1u);
    EXPECT_EQ(c.coresPerPackage, 1u);
    EXPECT_EQ(c.features & 0x9u, 0u);

    p[1] = {signature(6, 15, 0), 8u << 16, 0, kHTT}; // 8 logical per package
    // The field holds the count minus one, so 3 means 4 cores. The 8 logical units divided by 4
    // cores give 2 units per core.
    p[4] = {(3u << 26), 0, 0, 0};                     // 4 cores per package
    c = run(p);
    EXPECT_EQ(c.coresPerPackage, 4u);
    EXPECT_EQ(c.unitsPerCore, 2u);
    EXPECT_EQ(c.features & 0x9u, 0x9u);

    p[1].b = 4u << 16; // one unit per core
    c = run(p);
    EXPECT_EQ(c.unitsPerCore, 1u);
    // Now 4 / 4 = 1 unit per core, so bit 0 goes away while bit 3, for several cores, stays.
    EXPECT_EQ(c.features & 0x9u, 0x8u);
}

TEST(IA32, AmdCoresFromLeaf80000008)
{
    struct Case {
        uint32_t ecx, cores;
    } cases[] = {{(1u << 12) | 1u, 2}, {3u, 4}, {0u, 1}};
    for (const Case& k : cases) {
        std::map<unsigned int, Regs> p;
        p[0] = vendorLeaf(1, "AuthenticAMD");
        p[1] = {signature(15, 1, 0), 0, 0, kMMX | kSSE};
        p[0x80000000u] = {0x80000008u, 0, 0, 0};
        p[0x80000001u] = {0, 0, 0, (1u << 30) | (1u << 29) | (1u << 20)};
        p[0x80000008u] = {0, 0, k.ecx, 0};
        const Caps c = run(p);
        EXPECT_EQ(c.vendor, 2u);
        EXPECT_EQ(c.type, 5u);
        // Leaf 1 reports just MMX and SSE, which is 0x3; the remaining 0x4 comes from the extended
        // leaf 0x80000001.
        EXPECT_EQ(c.simd, 0x7u);
        EXPECT_EQ(c.coresPerPackage, k.cores);
        EXPECT_EQ((c.features & 0x8u) != 0, k.cores > 1);
        EXPECT_EQ(c.features & 0x6u, 0x6u);
    }
}

TEST(IA32, OtherVendorsAndNames)
{
    struct Case {
        const char* vendor;
        // One of these names begins with "Genuine" like Intel's, so a comparison of the first
        // register alone would confuse them.
        uint32_t code;
    } cases[] = {{"CyrixInstead", 5}, {"GenuineTMx86", 6}, {"SomethingNew", 0}};
    for (const Case& k : cases) {
        std::map<unsigned int, Regs> p;
        p[0] = vendorLeaf(1, k.vendor);
        p[1] = {signature(6, 1, 0), 0, 0, 0};
        const Caps c = run(p);
        EXPECT_EQ(c.vendor, k.code) << k.vendor;
        EXPECT_EQ(c.type, 99u) << "type is not written for " << k.vendor;
        EXPECT_EQ(c.name, "<Unkown>"); // no brand leaves
    }
}

TEST(IA32, BrandTextLosesLeadingBlanksAndStopsAtTheMaximum)
{
    std::map<unsigned int, Regs> p;
    p[0] = vendorLeaf(1, "GenuineIntel");
    p[0x80000000u] = {0x80000004u, 0, 0, 0};
    putBrand(p, "   Korvane Test CPU @ 2.00GHz");
    EXPECT_EQ(run(p).name, "Korvane Test CPU @ 2.00GHz");

    putBrand(p, std::string(16, 'A') + std::string(16, 'B') + "C");
    p[0x80000000u].a = 0x80000003u; // the third brand leaf is beyond the maximum
    // The "C" is character 33 and sits in the third leaf, so 32 characters remain.
    EXPECT_EQ(run(p).name, std::string(16, 'A') + std::string(16, 'B'));
    EXPECT_EQ(CPUID::Extended::uMaxCall, 0x80000003u);

    putBrand(p, "      ");
    p[0x80000000u].a = 0x80000004u;
    // A brand of blanks alone is empty after trimming and gets the same placeholder as no brand at
    // all.
    EXPECT_EQ(run(p).name, "<Unkown>");
}

TEST(IA32, RealProcessorHasTheX86Basics)
{
    // The type needs a start value, since it is not written for some vendors.
    uint32_t simd, features, cpp, upc, vendor, type = 0, family = 0, model = 0, revision = 0;
    std::string name;
    // This overload takes no callback and queries the machine the test runs on.
    getCPUCaps(simd, features, cpp, upc, vendor, type, family, model, revision, name);
#if defined(__x86_64__)
    EXPECT_EQ(simd & 0xBu, 0xBu); // every x86-64 processor has MMX, SSE and SSE2
    EXPECT_NE(features & 0x2u, 0u);
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name.front(), ' ');
#endif
    EXPECT_GE(cpp, 1u);
    EXPECT_GE(upc, 1u);
}

}  // namespace IA32_test
