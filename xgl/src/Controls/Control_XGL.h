// The base of every skinned control. A control lives on one form, occupies
// a rectangle in the form's coordinates on one of eight drawing layers,
// keeps the aspects that became invalid until the redraw takes them, draws
// itself clipped to an update region, and reports what the user did to its
// listeners through numbered control events. It also carries the
// host-automation frame, the edit-gesture bracket and thin forwards to its
// form's services. Controls are made by class name through the registry of
// this class, from form records.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Events/EventTarget_UIA.h"
#include "xgl/src/Detail/ClassRegistry_XGL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::GP {
class Region;
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL {

class ControlListener;
class Form;
namespace DETAIL {
class PanelItem;
class TextItem;
class TextPanelItem;
class SelectableTextPanelItem;
} // namespace DETAIL
class FormContainer;
class PictureManager;
class FontManager;
struct ControlEventData;

class Control : public UIA::EventTarget {
public:
    // The host's automation highlight, drawn as a coloured frame.
    enum eAutomationState : int32_t {
        eAutomationNone = 0,
        eAutomationRed = 1,
        eAutomationGreen = 2,
        eAutomationHostRed = 3,
        eAutomationYellow = 4,
        eAutomationBlue = 5,
    };

    using tAutomationDrawCallback = void (*)(UIA::Picture&, const Control&);
    using tFactory = Control* (*)();
    using tClassName = const char* (*)();

    // One registered class: the name form records use and its factory.
    using ControlClassEntry = DETAIL::ClassRegistry<Control>::Entry;
    using hasSameName = DETAIL::ClassRegistry<Control>::hasSameName;

    // The newest control base record version.
    static constexpr uint32_t kRecordVersion = 6;
    static constexpr uint32_t kDefaultLayer = 3;

    Control();
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool onEvent(uint32_t event, UIA::EventData* data) override;

    // --- Identity and placement -----------------------------------------
    uint32_t getID() const { return m_uID; }
    virtual void setID(uint32_t id);
    const std::string& getObjectClassID() const { return m_strClassID; }
    const std::string& getAlternateClassID() const { return m_strAltClassID; }
    void setAlternateClassID(const std::string& id) { m_strAltClassID = id; }
    uint32_t getFormLayer() const { return m_uFormLayer; }
    // 8 and above become 6; a change re-sorts the control on its form.
    virtual void setFormLayer(uint32_t layer);
    virtual void frontOfLayer();
    const GP::Rect& getPosition() const { return m_rect; }
    virtual void setPosition(const GP::Rect& rect);
    uint32_t getLayoutMode() const { return m_uLayoutMode; }
    void setLayoutMode(uint32_t mode) { m_uLayoutMode = mode; }
    virtual bool isTransparent() const;
    virtual bool getOpaqueRegion(GP::Region& region) const;
    bool isEnabled() const { return m_bEnabled; }
    bool isVisible() const { return m_bVisible; }
    virtual void setEnable(bool enable);
    virtual void setVisible(bool visible);
    bool isSelectable() const { return m_bSelectable; }
    bool isSelected() const { return m_bSelected; }
    void setSelected(bool selected);
    Form* getForm() const { return m_pForm; }
    virtual void setClientData(void* data);
    virtual FormContainer* castToFormContainer();

    // --- Automation -----------------------------------------------------
    virtual bool getAutomatable() const;
    virtual int32_t getAutomationID(GP::Point point) const;
    virtual int32_t getAutomationID(uint32_t index) const;
    virtual bool getSupportsAutomationID(int32_t id) const;
    virtual void setAutomationID(int32_t id);
    virtual void setAutomationState(int32_t automationID, eAutomationState state);
    virtual eAutomationState getAutomationState(int32_t automationID) const;
    static void setAutomationDrawCallback(tAutomationDrawCallback callback);
    static tAutomationDrawCallback getAutomationDrawCallback() { return m_pAutomationDrawCallback; }
    static void useDefaultAutomationDrawCallback(bool on);
    static void defaultAutomationDrawCallback(UIA::Picture& picture, const Control& control);
    // The one-pixel outline of the state's colour; nothing for 0 or above 5.
    static void drawAutomationState(UIA::Picture& picture, eAutomationState state, const GP::Rect& rect);
    // The frame colour of a state, 0 for none.
    static uint32_t getAutomationColor(eAutomationState state);
    // The plug-in host's highlight codes as states and back: 1 → 4, 2 → 2,
    // 3 → 3, 4 → 5; any other code is no highlight (0), any other state 0.
    static eAutomationState getAutomationStateForHostCode(int32_t code);
    static int32_t getHostCodeForAutomationState(eAutomationState state);

    // --- Invalidation and drawing -----------------------------------------
    // ORs the aspects into the pending set; 0 stands for the default set.
    virtual void invalidate(uint32_t aspects);
    // An ambient display changes by itself (the engine's load): it is drawn
    // as any control, but its changes keep no form manager awake.
    void setAmbient(bool ambient) { m_bAmbient = ambient; }
    bool isAmbient() const { return m_bAmbient; }
    uint32_t getInvalidAspects() const { return m_uInvalidAspects; }
    uint32_t getAndClearInvalidAspects();
    virtual bool getInvalidRegion(GP::Region& region, uint32_t aspects);
    virtual void resetInvalidAspects();
    static void setDefaultInvalidAspects(uint32_t aspects) { s_uDefaultInvalidAspects = aspects; }
    static uint32_t getDefaultInvalidAspects() { return s_uDefaultInvalidAspects; }
    // Draws onDraw(picture) once per rectangle of the region, clipped to it,
    // then the automation frame.
    virtual bool onDraw(UIA::Picture& picture, const GP::Region& region);
    // The control's own drawing in form coordinates, inside the clip.
    virtual void onDraw(UIA::Picture& picture);
    virtual void onDrawAutomationState(UIA::Picture& picture, const GP::Region& region);

    // --- Life cycle -----------------------------------------------------
    virtual void onInit(Form* form);
    virtual void onDestroy();
    virtual void onFormChanged();
    virtual void onReleaseKeyFocus();

    // --- Listeners ------------------------------------------------------
    virtual void addEventListener(ControlListener* listener);
    virtual void removeEventListener(ControlListener* listener);
    size_t getListenerCount() const { return m_collListeners.size(); }
    virtual bool notifyListeners(uint32_t event, ControlEventData* data, bool stopAtFirstTrue);
    virtual bool reflectEvent(uint32_t event, UIA::EventData* data);

    // --- Edit gestures --------------------------------------------------
    void startEdit(uint32_t uiaEvent, UIA::EventData* data);
    void endEdit(uint32_t uiaEvent, UIA::EventData* data);
    void cancelEdit(uint32_t uiaEvent, UIA::EventData* data);
    int32_t getEditCount() const { return m_iEditCount; }

    // --- Form services (nothing, false or null without a form) -----------
    void setTimer(uint32_t timerID, uint32_t period);
    void deleteTimer(uint32_t timerID);
    void setMouseCapture();
    bool releaseMouseCapture();
    bool hasMouseCapture() const;
    void setCursor(void* cursor);
    void resetCursor();
    void setKeyFocus();
    void releaseKeyFocus();
    void translatePointToScreen(GP::Point& point) const;
    void translatePointToWindow(GP::Point& point) const;
    void translateRectToScreen(GP::Rect& rect) const;
    void translateRectToWindow(GP::Rect& rect) const;
    PictureManager* getPictureManager() const;
    FontManager* getFontManager() const;

    // --- Pictures, fonts and items through the form's managers ------------
    // Each load passes the form's force-original-skin flag. Without a form
    // (or manager) the loads answer null or false and the releases do
    // nothing, so a control gives back in onDestroy what onInit took.
    UIA::Picture* allocPicture(uint32_t pictureID);
    void releasePicture(uint32_t pictureID);
    bool initPanelItem(DETAIL::PanelItem& item);
    bool initTextItem(DETAIL::TextItem& item);
    bool initTextPanelItem(DETAIL::TextPanelItem& item);
    bool initSelectableTextPanelItem(DETAIL::SelectableTextPanelItem& item);
    void deInitPanelItem(DETAIL::PanelItem& item);
    void deInitTextItem(DETAIL::TextItem& item);
    void deInitTextPanelItem(DETAIL::TextPanelItem& item);
    void deInitSelectableTextPanelItem(DETAIL::SelectableTextPanelItem& item);
    // The item's new ID, loaded when the control is on a form; true when
    // the picture or font was (re)loaded.
    bool setPanelItemPictureID(DETAIL::PanelItem& item, uint32_t id);
    bool setTextItemFontID(DETAIL::TextItem& item, uint32_t id);

    // --- Record ---------------------------------------------------------
    // Reads the base record (versions 0 to 6); a newer version is refused.
    virtual bool read(GP::Stream& stream);
    // Writes version 6.
    virtual bool write(GP::Stream& stream);

    // --- Class registry -------------------------------------------------
    static void addControlClass(const char* name, tFactory create);
    static void addControlClass(tClassName getName, tFactory create);
    static Control* createObject(const char* name);
    static void unregisterAllControlClasses();
    static size_t getControlClassCount() { return m_collControlClasses.size(); }

protected:
    // Flags the constructors of derived classes set.
    void setSelectable(bool selectable) { m_bSelectable = selectable; }
    void setTransparent(bool transparent) { m_bTransparent = transparent; }

private:
    void notifySelection(bool selected);
    bool forceOriginalSkin() const;

    std::string m_strClassID;
    std::string m_strAltClassID;
    GP::Rect m_rect;
    uint32_t m_uID = 0;
    uint32_t m_uFormLayer = kDefaultLayer;
    bool m_bTransparent = true;
    uint32_t m_uLayoutMode = 0;
    bool m_bSelectable = false;
    bool m_bSelected = false;
    uint32_t m_uInvalidAspects = 0;
    bool m_bAmbient = false;
    bool m_bEnabled = false;
    bool m_bVisible = false;
    int32_t m_iAutomationID = -1;
    eAutomationState m_eAutomationState = eAutomationNone;
    int32_t m_iEditCount = 0;
    Form* m_pForm = nullptr;
    std::vector<ControlListener*> m_collListeners;

    static uint32_t s_uDefaultInvalidAspects;
    static tAutomationDrawCallback m_pAutomationDrawCallback;
    static DETAIL::ClassRegistry<Control> m_collControlClasses;
};

} // namespace QZ::XGL
