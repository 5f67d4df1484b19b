// The component-local presets ("component templates") of one plug-in
// instance: one ".lpd" file per preset, one folder per component type named
// after the type, under the folder the preference "ComponentsPresetDatabase"
// names. Without that preference the presets shipped in the bundle's
// "Templates" folder are read (never written); the first time a type's
// folder is made in the user's folder, the shipped presets of that type are
// copied into it (docs/cabinets.md).
//
// Each type's list is read from its folder on first use and kept until
// reset; adding, overwriting and deleting rewrite files and read the folder
// again. Loading a preset into a component is one undo step.
#pragma once

#include "src/components/Framework/ComponentPreset_COMP.h"
#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/ComponentsTable_DB.h"
#include "src/database/DatabaseOwner_DB.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QZ::GP {
class FileName;
class Stream;
} // namespace QZ::GP
namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {

class LocalPresetsDB : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    using PresetList = std::vector<COMP::ComponentPreset>;

    static constexpr const char* kFolderKey = "ComponentsPresetDatabase";
    static constexpr const char* kFolderDialogTitle = "select folder for component templates...";
    static constexpr const char* kHeaderText = "QZ Korvane Component Template";
    static constexpr const char* kExtension = "lpd";
    // The folder of the shipped presets inside the plug-in bundle.
    static constexpr const char* kShippedFolder = "Templates";
    static constexpr int32_t kFileVersion = 3;
    static constexpr uint32_t kUnfinished = 0xFFFFFFFFu;
    static constexpr size_t kMaxFileNameLength = 24;

    void onDatabaseSet() override {}
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }

    // The preference's folder (ending with ':'), or one the user chooses in
    // a folder dialog over the editor window (stored in the preference).
    // False without either, also while the user has yet to answer.
    bool getComponentsPresetFolder(std::string& folder);
    // The type's folder in the user's folder, made (and given the shipped
    // presets of the type) when missing. False without a user's folder.
    bool getLocalPresetsDir(ComponentsTable type, QZ::GP::FileName& dir);

    // Letters and digits; '-' and blank once something was kept; "Default"
    // when nothing is.
    static std::string generateFailSafeFileName(const char* text);
    static bool isCharFileNameFailSafe(char c, bool first);
    static void stdStringLower(std::string& text);

    // Each reads the type's folder first while the type has no list.
    int getNumPresets(ComponentsTable type);
    COMP::ComponentPreset* getPreset(ComponentsTable type, int index);
    // The first preset whose file name without extension is `name`; -1.
    int getPresetNumber(ComponentsTable type, const char* name);
    void loadPresets(ComponentsTable type);
    void loadPresets(COMP::Component* component);
    // Reads the type's folder again: damaged files are skipped, the list is
    // sorted (init, then default, then byte order of the names).
    void reloadPresets(ComponentsTable type);
    bool isListLoaded(ComponentsTable type) const { return m_aLists.count(type) != 0; }
    PresetList* getPresetsList(ComponentsTable type);
    void createList(ComponentsTable type) { m_aLists.try_emplace(type); }
    void reset() { m_aLists.clear(); }

    bool createPreset(COMP::Component* component, COMP::ComponentPreset& preset);
    // Writes the preset's file into the type's folder: a preset without a
    // file takes the first free name among N, N 1, N 2 ... (`depth` is the
    // number tried first; callers pass 0).
    void savePreset(ComponentsTable type, COMP::ComponentPreset& preset, int depth);
    // Without a folder yet the user is asked for one, and the preset (as
    // the component is now) is stored when the user chose it.
    void addPreset(COMP::Component* component, const std::string& name);
    void overwritePreset(COMP::Component* component, int index);
    void deletePreset(COMP::Component* component, int index, const std::string& name);
    // One undo step "load local preset"; sets the component's template name
    // and preset number.
    void loadPreset(COMP::Component* component, int index);
    void loadPreset(COMP::Component* component, const char* name);

    // The file format. write: version 3, the first word patched last.
    // read: false for a file to skip (unknown version or header text,
    // unfinished, another type, too few items, a broken data record); a
    // version-1 file takes the type it is read for. Only a broken chunk
    // block throws (ChunkBlockError).
    static void writePresetFile(QZ::GP::Stream& stream, ComponentsTable type, const COMP::ComponentPreset& preset);
    static bool readPresetFile(QZ::GP::Stream& stream, ComponentsTable type, COMP::ComponentPreset& preset);
    // The list order: rank (init 0, default 1, any other 2), then the names'
    // byte order.
    static bool goesBefore(const COMP::ComponentPreset& a, const COMP::ComponentPreset& b);

private:
    // Where the type's presets are read from: the user's type folder when
    // the preference names a folder, else the shipped one.
    bool findReadDir(ComponentsTable type, QZ::GP::FileName& dir);
    bool readPreference(std::string& folder) const;
    bool makeTypeDir(const std::string& folder, ComponentsTable type, QZ::GP::FileName& dir);
    bool shippedTypeDir(ComponentsTable type, QZ::GP::FileName& dir) const;
    std::string typeFolderName(ComponentsTable type);
    void readFile(const QZ::GP::FileName& file, ComponentsTable type);

    // Asks for the folder over the editor window; chosen runs once the user
    // chose one (and it is stored), if this database still exists. False
    // when nothing was asked (no window).
    bool askForFolder(std::function<void()> chosen);

    std::map<ComponentsTable, PresetList> m_aLists;
    // Tells a late answer whether this database still exists.
    std::shared_ptr<const bool> m_pLife = std::make_shared<const bool>(true);
};

} // namespace QZ::VANE::DB
