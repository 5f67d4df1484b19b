// The registry of the component types of one plug-in instance: it knows each
// type by its table ID through a descriptor (name, category, component-box
// forms, info file), creates components by table ID and deletes them for the
// rack model, either undoably (the undo history keeps a removed component
// alive while it can bring it back) or deferred until the compiled rack no
// longer reaches them.
//
// The base is product-neutral: registerComponents is the product's table.
#pragma once

#include "src/Tools/ThreadsafeRingbuffer_TOOLS.h"
#include "src/components/Framework/DatabaseLink_COMP.h"
#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/LocalPresetsDB_DB.h"
#include "src/pm/Undo/UndoCommand_PM.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace QZ::VANE::COMP {
class Component;
class ComponentDescriptor;
} // namespace QZ::VANE::COMP

namespace QZ::VANE::DB {

class ComponentsDatabase : public DatabaseOwner,
                           public BlockingUndoSubscriber,
                           public COMP::ComponentsDatabaseLink {
public:
    // Components whose deletion waits for the next safe point, held without
    // a lock; more wait in a locked overflow list.
    static constexpr uint32_t kDeletionRingSize = 1024;
    static constexpr const char* kNotRegistered = "not registered";

    using ComponentsMap = std::map<uint32_t, COMP::ComponentDescriptor*>;
    using CategoriesMap = std::map<uint32_t, std::string>;
    using DescriptorList = std::vector<COMP::ComponentDescriptor*>;
    // Category name to its info form ID and info file name.
    using CategoryInfoMap = std::map<std::string, std::pair<int32_t, std::string>>;

    // The undo step of an undoable deletion. It keeps the component while the
    // history can undo the step; discarded while done, it queues the
    // component for deferred deletion.
    class DeleteComponent : public QZ::PM::UndoCommand {
    public:
        explicit DeleteComponent(COMP::Component* component) : m_pComponent(component) {}
        bool implDeInit() override;

    private:
        COMP::Component* m_pComponent;
    };

    ComponentsDatabase();
    // Frees no descriptor and no queued component: deInit does.
    ~ComponentsDatabase() override;

    // Announces the database to the local presets.
    void onDatabaseSet() override;
    virtual void registerComponents() = 0;
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }

    // Registers the types and fills the category info.
    void init();
    // Deletes the descriptors and every component still waiting.
    void deInit();
    // Takes ownership; a second descriptor of a table ID replaces (and frees)
    // the first, in the map and in the ordered list.
    void registerComponent(COMP::ComponentDescriptor* descriptor);

    COMP::ComponentDescriptor* getDescriptor(unsigned long tableID) const;
    const char* getComponentName(unsigned long tableID) const override;
    int getNumAvailableComponents() const { return static_cast<int>(m_aComponents.size()); }
    const DescriptorList& getOrderedComponentList() const { return m_aOrdered; }
    const ComponentsMap& getComponentsList() const { return m_aComponents; }
    const CategoriesMap& getCategoriesList() const { return m_aCategories; }
    bool isCategoryRegistered(const std::string& name) const;
    // Null for an unknown category.
    const char* getCategoryInfoCID(const std::string& name) const;
    // -1 for an unknown category.
    int getCategoryInfoFormID(const std::string& name) const;

    // A new component of the type with the database announced; the caller
    // owns it. Null for a type that is not registered.
    COMP::Component* createComponent(int tableID);
    // undoable false: deferred deletion (null is ignored). undoable true: an
    // undo step "Delete Component" whose command holds the component, with
    // the undo buffer's recording set to logUndo for the call.
    void deleteComponent(COMP::Component*& component, bool undoable, bool logUndo);
    // Frees a component that no undo step holds any more: through its
    // Database's registry (deferred past the compile), or at once when it
    // never had a Database. The pointer becomes null.
    static void releaseComponent(COMP::Component*& component);
    // Runs what the audio thread left for the main thread, then deletes
    // every component queued so far. Only the thread that compiles the rack
    // calls it, once the compiled rack no longer reaches those components.
    void onSafeDeletionTime();

    // The component-local presets of this instance.
    LocalPresetsDB* getLocalPresetsDB() { return &m_aLocalPresets; }
    int getNumLocalPresets(unsigned long tableID) override;
    int getLocalPresetNumber(unsigned long tableID, const std::string& name) override;
    void loadLocalPreset(COMP::Component* component, int index) override;

private:
    void setupCategoryInfoFormIDs();
    void queueDeletion(COMP::Component* component);
    void deleteQueued();

    ComponentsMap m_aComponents;
    CategoriesMap m_aCategories;
    DescriptorList m_aOrdered;
    CategoryInfoMap m_aCategoryInfo;
    QZ::VANE::TOOLS::ThreadsafeRingbuffer<COMP::Component*, kDeletionRingSize> m_aDeletionRing;
    // Requests that found the ring full, deleted after the ring's entries.
    std::mutex m_aOverflowLock;
    std::vector<COMP::Component*> m_aOverflow;
    // Consumers (compile thread, deInit) are serialised.
    std::recursive_mutex m_aDrainLock; // a destructor may lead to another drain
    bool m_bDescriptorsRegistered = false;
    LocalPresetsDB m_aLocalPresets;
};

} // namespace QZ::VANE::DB
