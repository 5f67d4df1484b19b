// The product's component registry: registerComponents registers the
// product's component types category by category, in the order of the
// component box. Each category's rows live in a source file of their own
// (ComponentsDatabaseKV_<Category>.cpp), so that every component family adds
// its types by editing only its category's file.
#pragma once

#include "src/components/Framework/ComponentDescriptorBase_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"

#include <cstdint>

namespace QZ::VANE::DB {

class ComponentsDatabaseKV : public ComponentsDatabase {
public:
    // The nine categories, in this order (which numbers them 0 to 8).
    void registerComponents() override;

private:
    void registerAmps();
    void registerDist();
    void registerMod();
    void registerEQ();
    void registerVol();
    void registerRev();
    void registerTools();
    void registerModifiers();
    void registerHidden();

    // One row of a category offered in the component box: display name,
    // table ID, the icon forms (normal, mouse over, pressed), the info form
    // and the info file.
    template <class T>
    void add(const char* name, uint32_t tableID, uint32_t icon, uint32_t mouseOverIcon, uint32_t pressedIcon,
             uint32_t infoForm, const char* category, const char* infoFile)
    {
        registerComponent(new COMP::ComponentDescriptorBase<T>(name, tableID, icon, mouseOverIcon, pressedIcon,
                                                               infoForm, category, infoFile));
    }
    // One row of "Hidden": types the program creates itself, with form 110
    // everywhere and no info file.
    template <class T>
    void addHidden(const char* name, uint32_t tableID)
    {
        add<T>(name, tableID, kHiddenForm, kHiddenForm, kHiddenForm, kHiddenForm, "Hidden", nullptr);
    }

    static constexpr uint32_t kHiddenForm = 110;
};

} // namespace QZ::VANE::DB
