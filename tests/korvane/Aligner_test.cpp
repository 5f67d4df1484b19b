// Aligned allocation of the component family and creation through a
// component type's descriptor.
#include "ComponentHarness.h"

#include "src/components/Framework/ComponentDescriptorBase_COMP.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Aligner_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

TEST(Aligner, ComponentsAndUnitsAreAllocatedAligned)
{
    auto* component = new GainStageComponent();
    component->createComponentParts();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(component) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(component->getAudio()) % 32, 0u);
    auto* unit = static_cast<GainStageAU*>(component->getAudio());
    // Checked separately, since an aligned unit says nothing about where its output buffers lie.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(unit->internalCopy().m_aOutputBuffers[0]) % 32, 0u);
    delete component;
}

struct Throwing : GainStageComponent {
    // The base is complete when this throws, so its destructor runs and the memory must then be
    // released by the delete that matches the aligned allocation.
    Throwing() { throw std::runtime_error("no"); }
};

TEST(ComponentDescriptor, CreatesItsTypeAndKeepsItsFields)
{
    // After the name and table ID come three icon forms, the info form, the category and the info
    // file.
    ComponentDescriptorBase<GainStageComponent> full("Gain Stage", 77000, 271, 272, 273, 274, "Tools", "Gain.cid");
    // The short form has a single icon form, 110, which answers for each index asked here; 111 is
    // the info form.
    ComponentDescriptorBase<HostInComponent> shortForm("Audio In", 2000, 110, 111, "Hidden", nullptr);
    EXPECT_EQ(full.getTableID(), 77000u);
    EXPECT_EQ(full.getIconForm(2), 273u);
    EXPECT_EQ(full.getInfoForm(), 274u);
    EXPECT_EQ(full.getCategory(), "Tools");
    EXPECT_STREQ(full.getInfoFile(), "Gain.cid");
    EXPECT_STREQ(full.getName(), "Gain Stage");
    EXPECT_EQ(shortForm.getIconForm(0), 110u);
    EXPECT_EQ(shortForm.getIconForm(2), 110u);
    EXPECT_EQ(shortForm.getInfoFile(), nullptr);

    Component* created = full.create();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->getComponentsTableID(), 77000u);
    // Creation through the descriptor must give the same alignment as a plain new.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(created) % 32, 0u);
    delete created;
}

TEST(ComponentDescriptor, AThrowingConstructorReleasesTheMemory)
{
    ComponentDescriptorBase<Throwing> descriptor("Throwing", 1, 1, 1, "Hidden", nullptr);
    EXPECT_THROW(descriptor.create(), std::runtime_error); // LeakSanitizer checks the release
}

} // namespace

}  // namespace Aligner_test
