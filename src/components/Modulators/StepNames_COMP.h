// The display names "Step 1" .. "Step 16" and IDs "s1" .. "s16" of the
// sequencers' step parameters (static texts, as parameters keep pointers).
#pragma once

namespace QZ::VANE::COMP {

struct StepNames {
    static const char* name(int index)
    {
        static const char* const c_names[] = {"Step 1",  "Step 2",  "Step 3",  "Step 4",  "Step 5",  "Step 6",
                                              "Step 7",  "Step 8",  "Step 9",  "Step 10", "Step 11", "Step 12",
                                              "Step 13", "Step 14", "Step 15", "Step 16"};
        return c_names[index];
    }
    static const char* id(int index)
    {
        static const char* const c_ids[] = {"s1", "s2",  "s3",  "s4",  "s5",  "s6",  "s7",  "s8",
                                            "s9", "s10", "s11", "s12", "s13", "s14", "s15", "s16"};
        return c_ids[index];
    }
};

} // namespace QZ::VANE::COMP
