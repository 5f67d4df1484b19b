// The product form manager on the built skin: its member forms in table
// order with their form records, and the editor's six TrueType fonts.
#include "gp/src/Common/Region_GP.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"

#include <gtest/gtest.h>

#include <vector>

namespace EditorSkin_test {

namespace {

using namespace QZ;

// Does nothing on start and end; the fixture needs a module object to create and destroy, not a
// running program.
struct SkinModule : UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// Answers null for the window, so the forms can be built from the skin with no window on screen.
struct Windowless : XGL::ManagerContainer {
    using ManagerContainer::ManagerContainer;
    const UIA::WindowBase* getWindowBase() const override { return nullptr; }
    UIA::WindowBase* getWindowBase() override { return nullptr; }
};

struct EditorOnSkin : ::testing::Test {
    EditorOnSkin()
    {
        GP::Region::init();
        module.create();
        UIA::s_theResourceMap.clear();
        EXPECT_TRUE(UIA::s_theResourceMap.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER));
        XGL::registerStandardControls();
        EXPECT_TRUE(resources.init(1, 1));
        forms->setManagerContainer(&container);
        container.setResourceManager(&resources);
        // Comes last because the forms are built from what the lines above prepare: the skin's
        // resources, the registered control classes and the resource manager reached through the
        // container.
        forms->createAndAddForms();
    }
    ~EditorOnSkin() override
    {
        // The forms go first, while the resource manager and the map they were built from are
        // still up. The rest is then undone in reverse order of the set-up.
        delete forms;
        resources.deInit();
        UIA::s_theResourceMap.clear();
        module.destroy();
        GP::Region::deInit();
    }
    SkinModule module;
    XGL::ResourceManager resources;
    // Declared before the container, whose initialiser takes this pointer; members are initialised
    // in the order of declaration. The fixture deletes the object itself.
    VANE::GUI::KorvaneFormManagerKV* forms = new VANE::GUI::KorvaneFormManagerKV();
    Windowless container{nullptr, forms, false};
};

} // namespace

TEST_F(EditorOnSkin, MemberFormsComeInTableOrderFromTheirRecords)
{
    // Record 362 stands twice at the end: two member forms share that record, so an id does not
    // identify a form by itself. The position does, which is why the two getters below are checked
    // against index 0 and 5.
    const std::vector<uint32_t> ids = {249, 250, 18, 241, 41, 32, 42, 240, 362, 362};
    ASSERT_EQ(forms->getFormCount(), ids.size());
    for (uint32_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(forms->getFormAtIndex(i)->getID(), ids[i]) << "form " << i;
    EXPECT_EQ(forms->getFormAtIndex(0), forms->getTitleBarLarge());
    EXPECT_EQ(forms->getFormAtIndex(5), forms->getPresetManager());
}

TEST_F(EditorOnSkin, TheSixEditorFontsAreTenPixelTrueType)
{
    struct Expected {
        uint32_t id;
        uint32_t text;
        uint32_t selected;
    };
    const Expected fonts[] = {
        {32, 0xFFEBEBEB, 0xFF0F0F0F}, {33, 0xFF000000, 0xFFFFFFFF}, {34, 0xFFF7DFC5, 0xFF000000},
        {35, 0xFFEFED2C, 0xFF0000C8}, {36, 0xFFFFA800, 0xFF00B0FF}, {37, 0xFF272727, 0xFFFFFFFF},
    };
    ASSERT_EQ(forms->getFontIDs(), (std::vector<uint32_t>{32, 33, 34, 35, 36, 37}));
    for (const Expected& e : fonts) {
        SCOPED_TRACE(e.id);
        // Each allocation is paired with the release at the end of the loop body.
        XGL::Font* font = resources.getFontManager()->allocResource(e.id, false);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getMode(), XGL::Font::eTrueType);
        EXPECT_EQ(font->getFontHeight(), 10);
        EXPECT_NE(font->getStandardGlyphSource(), nullptr); // the font data was found
        EXPECT_EQ(font->m_uTextColor, e.text);
        EXPECT_EQ(font->m_uSelectionTextColor, e.selected);
        // The same for all six fonts, so it has no column in the table.
        EXPECT_EQ(font->m_uSelectionBackColor, 0u);
        resources.getFontManager()->releaseResource(e.id);
    }
}

}  // namespace EditorSkin_test
