// What the component registry holds for one type, and the checks the
// category tests share.
#pragma once

#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace korvane_test {

struct RegistryRow {
    const char* name;
    unsigned long id;
    uint32_t icons[3];
    uint32_t info;
    const char* file;
};

// The table IDs of a category's types, in the registry's order.
inline std::vector<unsigned long> categoryOrder(const QZ::VANE::DB::ComponentsDatabase& registry, const char* category)
{
    std::vector<unsigned long> order;
    for (const QZ::VANE::COMP::ComponentDescriptor* descriptor : registry.getOrderedComponentList()) {
        if (descriptor->getCategory() == category)
            order.push_back(descriptor->getTableID());
    }
    return order;
}

// The descriptor's name, icon forms, info form and info file are the row's.
inline void expectDescriptorIs(const QZ::VANE::COMP::ComponentDescriptor& descriptor, const RegistryRow& row)
{
    EXPECT_STREQ(descriptor.getName(), row.name);
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(descriptor.getIconForm(page), row.icons[page]) << row.name;
    EXPECT_EQ(descriptor.getInfoForm(), row.info);
    EXPECT_STREQ(descriptor.getInfoFile(), row.file);
}

} // namespace korvane_test
