// The model object of a rack component: owns its audio unit, knows its place
// and ID in the rack, its view mode and suspended state, creates its panels
// on demand, passes parameter changes and control events between audio unit
// and panels, and saves and loads the component chunk.
#pragma once

#include "gp/src/STLExt/ListItemImpl_GP.h"
#include "src/components/Framework/Aligner_COMP.h"
#include "src/database/DatabaseOwner_DB.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace QZ::GP {
class Stream;
}
namespace QZ::XGL {
class ControlEventData;
}
namespace QZ::VANE::AUDIO {
class RackBlocker;
}
namespace QZ::VANE::DB {
class Rack;
}

namespace QZ::VANE::COMP {

class ComponentAudio;
class ComponentAudioData;
class ComponentUI;
class ParameterBase;

// The component's fourth base, the toolkit's control listener, joins when the
// toolkit is there; onControlEvent below is already its operation.
class Component : public Aligner,
                  public QZ::VANE::DB::DatabaseOwner,
                  public QZ::GP::DETAIL::ListItemImpl<Component> {
public:
    enum eViewMode : uint32_t { eSmall = 0, eMid = 1, eBig = 2 };

    static constexpr uint32_t kNoID = 0xFFFFFFFFu;
    static constexpr uint32_t kNoPreset = 0xFFFFFFFFu;

    Component();
    ~Component() override;

    virtual void save(QZ::GP::Stream& stream);
    virtual void load(QZ::GP::Stream& stream);
    virtual void saveLocalPreset(QZ::GP::Stream& stream);
    // load() with the loading-local-preset flag set; cleared also on a throw.
    virtual void loadLocalPreset(QZ::GP::Stream& stream);
    virtual void savePresetPartOfFixComponent(QZ::GP::Stream& stream);
    virtual void loadPresetPartOfFixComponent(QZ::GP::Stream& stream);
    virtual bool isFix() const;
    virtual bool canBeSuspended() const;
    virtual bool canBeDragged() const;
    virtual void init();
    virtual void setViewMode(eViewMode mode);
    virtual eViewMode getViewMode() const;
    virtual bool onControlEvent(unsigned controlID, unsigned event, QZ::XGL::ControlEventData* data);
    virtual bool acceptsAsPrevComponent(const Component* component) const;
    virtual bool acceptsAsNextComponent(const Component* component) const;
    virtual bool canBeDroppedBefore(const Component* other) const;
    virtual bool isComponentVisible() const;
    virtual void setPluggedIn();
    virtual void setPluggedOut();
    bool isSuspended() const { return m_bSuspended.load(std::memory_order_relaxed); }
    virtual void suspend();
    virtual void resume();
    virtual bool wantsMIDI() const;
    virtual void onAboutToRemove();
    virtual void onAboutToInsert();
    virtual void onAboutToMove();
    virtual void onRemoved();
    virtual void onInserted();
    virtual void onMoved();
    virtual void onCompilationRemovalFinished();
    virtual int getNumImplicitSubComponents() const;
    virtual Component* getImplicitSubComponent(int index) const;
    virtual unsigned long getComponentsTableID() const = 0;
    virtual void onParameterChanged(ParameterBase* parameter);
    virtual bool wantsAutoFollowingComponents() const;
    virtual unsigned long getAutoFollowingComponentID(int index) const;
    virtual int getNumAutoFollowingComponents() const;
    virtual void initAutoFollowingComponent(int index, Component* component);
    virtual const Component* getMasterForImplictComponent() const;
    virtual bool isUnityWithImplictComponents() const;
    virtual int getSignalFlowMode() const;
    virtual void connectSmallUI();
    virtual void connectMidUI();
    virtual void connectBigUI();
    virtual ComponentAudio* createAudio();
    virtual ComponentUI* createSmallUI();
    virtual ComponentUI* createMidUI();
    virtual ComponentUI* createBigUI();
    virtual uint32_t getSmallUIID() const;
    virtual uint32_t getMidUIID() const;
    virtual uint32_t getBigUIID() const;
    // Whether host automation reaches anything through the component's
    // parameters. One whose parameters act on nothing (a cabinet without a
    // head to sound through) leaves its type's host-automation slots to the
    // next component of the type in the rack.
    virtual bool takesHostAutomation() const { return true; }

    void setID(unsigned long id) { m_uRackID = static_cast<uint32_t>(id); }
    unsigned long getID() const { return m_uRackID; }
    void setRack(QZ::VANE::DB::Rack* rack) { m_pRack = rack; }
    QZ::VANE::DB::Rack* getRack() const { return m_pRack; }
    bool hasRack() const { return m_pRack != nullptr; }

    Component* getNext() const { return getNextItem(); }
    // The previous component of the chain; with onlyWithBuffer, components
    // whose unit has no buffer function are skipped.
    Component* getPrevComponent(bool onlyWithBuffer) const;

    // Creates the audio unit (createAudio must return one) and links it.
    void createComponentParts();
    void setAudio(ComponentAudio* audio);
    ComponentAudio* getAudio() const { return m_pAudio; }
    bool hasAudio() const { return m_pAudio != nullptr; }
    bool isInitialized() const { return m_bInitialized; }

    // The live audio data when plugged into the compiled rack (nothing is
    // locked), otherwise the unit's internal copy: the audio rack of the
    // component's rack model answers.
    ComponentAudioData* getAudioData(QZ::VANE::AUDIO::RackBlocker& blocker) const;
    void setAudioDataPointer(ComponentAudioData* data) { m_pAudioData.store(data, std::memory_order_relaxed); }
    ComponentAudioData* getAudioDataPointer() const { return m_pAudioData.load(std::memory_order_relaxed); }

    bool isPluggedIn() const { return m_bPluggedIn.load(std::memory_order_relaxed); }
    bool isPluggedOut() const { return !isPluggedIn(); }

    void initViewMode(eViewMode mode) { m_eViewMode = mode; }
    void storeViewMode() { m_eStoredViewMode = getViewMode(); }
    void restoreViewMode() { setViewMode(m_eStoredViewMode); }
    eViewMode getStoredViewMode() const { return m_eStoredViewMode; }

    // Also tells the audio unit, whose flag is what the audio thread reads.
    void setComponentVisible(bool visible);

    ComponentUI* getSmallUI();
    ComponentUI* getMidUI();
    ComponentUI* getBigUI();
    void setSmallUI(ComponentUI* panel);
    void setMidUI(ComponentUI* panel);
    void setBigUI(ComponentUI* panel);
    ComponentUI* getCurrentUI();
    bool hasCurrentUI() const;
    uint32_t getCurrentUIID() const;
    unsigned long getComponentUIID() const { return m_uRackID + getViewMode(); }
    void resetComponentUI(ComponentUI* panel);

    // Tells the current panel (when there is one) of a suspend or resume.
    void notifyPanelOfSwitch(bool suspended);

    // The display name the components database holds for the type.
    std::string getComponentName() const;

    void setLastSelectedPresetNumber(unsigned number) { m_uLastSelectedPreset = number; }
    unsigned getLastSelectedPresetNumber() const { return m_uLastSelectedPreset; }
    void setComponentTemplateNameFromPreset(const std::string& name) { m_sTemplateName = name; }
    const std::string& getComponentTemplateNameFromPreset() const { return m_sTemplateName; }
    bool isLoadingLocalPreset() const { return m_bLoadingLocalPreset; }

private:
    ComponentUI* currentPanel() const;
    ComponentUI* panelOnDemand(ComponentUI*& field, ComponentUI* (Component::*create)(),
                               void (Component::*connect)());
    void attachPanel(ComponentUI*& field, ComponentUI* panel, void (Component::*connect)());

    ComponentUI* m_pSmallUI;
    ComponentUI* m_pMidUI;
    ComponentUI* m_pBigUI;
    ComponentAudio* m_pAudio;
    bool m_bInitialized;
    eViewMode m_eViewMode;
    eViewMode m_eStoredViewMode;
    uint32_t m_uRackID;
    QZ::VANE::DB::Rack* m_pRack;
    bool m_bVisible;
    // Read by other threads while the audio rack or the audio thread changes
    // them: relaxed atomics keep each access indivisible.
    std::atomic<bool> m_bPluggedIn;
    std::atomic<bool> m_bSuspended;
    std::atomic<ComponentAudioData*> m_pAudioData;
    bool m_bLoadingLocalPreset;
    uint32_t m_uLastSelectedPreset;
    std::string m_sTemplateName;
};

} // namespace QZ::VANE::COMP
