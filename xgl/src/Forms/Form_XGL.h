// The toolkit's skinned panel: a background and an ordered list of controls
// that it owns. Controls are kept sorted by form layer (back-most first);
// the form collects what became invalid until the redraw asks for it, draws
// its background and controls by layer, routes mouse, key, drag, hint and
// other events to its controls, drives their timers from the frame tick and
// moves and stretches them by their anchors when it is resized. Forms are
// read from "FRM " records by resource number; a form container shows them.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Events/EventTarget_UIA.h"
#include "xgl/src/Detail/ClassRegistry_XGL.h"
#include "xgl/src/Detail/PanelItem_XGL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::GP {
class Stream;
} // namespace QZ::GP

namespace QZ::UIA {
class Picture;
struct MouseEventData;
} // namespace QZ::UIA

namespace QZ::XGL {

class Control;
class FormContainer;
class ResourceManager;
class PictureManager;
class FontManager;

class Form : public UIA::EventTarget {
public:
    // Opaque-region mode: 0 none kept, 1 computed when needed, 2 cached per layer.
    enum eORBMode : uint32_t { eORBNone = 0, eORBCompute = 1, eORBCached = 2 };
    using tFactory = Form* (*)();
    using FormClassEntry = DETAIL::ClassRegistry<Form>::Entry;

    static constexpr uint32_t kNoID = 0xFFFFFFFF;
    static constexpr uint32_t kNewestVersion = 5;
    // Layers 0..6 have an opaque region each; layer 7 and above have none.
    static constexpr uint32_t kOpaqueLayers = 7;

    Form();
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    bool onEvent(uint32_t event, UIA::EventData* data) override;

    // --- Life cycle and record ------------------------------------------
    // Reads the "FRM " record of that number from the resource manager and
    // initialises the form; false when there is no such record. A record
    // that fails half-way keeps the controls read before the failure.
    virtual bool create(uint32_t resourceID);
    virtual bool init();
    virtual void deInit();
    virtual bool read(GP::Stream& stream);
    virtual bool write(GP::Stream& stream);
    bool isInitialized() const { return m_bInitialized; }
    uint32_t getID() const { return m_uID; }
    void setID(uint32_t id) { m_uID = id; }

    // --- Size -----------------------------------------------------------
    virtual void resize(const GP::Point& size);
    virtual GP::Point getVisibleSize() const { return {m_iWidth, m_iHeight}; }
    virtual void setVisibleSize(const GP::Point& size) { resize(size); }
    virtual GP::Point getOptimalSize() const { return m_optimalSize; }
    virtual void setOptimalSize(const GP::Point& size) { m_optimalSize = size; }
    GP::Point getMinimumSize() const { return m_minimumSize; }
    bool isResizable() const { return m_bResizable; }
    void setResizable(bool resizable, const GP::Point& minimum);

    // --- Visibility and links -------------------------------------------
    bool isVisible() const { return m_bVisible; }
    virtual void setVisible(bool visible);
    virtual bool isTransparent() const { return m_bTransparent; }
    virtual bool getOpaqueRegion(GP::Region& out) const;
    virtual void setResourceManager(ResourceManager* manager) { m_pResourceManager = manager; }
    ResourceManager* getResourceManager() const { return m_pResourceManager; }
    virtual void setFormContainer(FormContainer* container) { m_pFormContainer = container; }
    FormContainer* getFormContainer() const { return m_pFormContainer; }
    PictureManager* getPictureManager() const;
    FontManager* getFontManager() const;
    void forceOriginalSkin(bool force) { m_bForceOriginalSkin = force; }
    bool getForceOriginalSkin() const { return m_bForceOriginalSkin; }
    virtual void setClientData(void*) {}

    // --- Background -----------------------------------------------------
    void setBackgroundDrawMode(eDrawMode mode);
    void setBackgroundColor(uint32_t color);
    void setBackgroundPictureID(uint32_t id);
    void setBackgroundExternalPicture(UIA::Picture* picture);
    // Mode, colour and picture ID of another panel; a new picture ID gives
    // the old picture back and loads the new one.
    void setBackgroundPanelPropertiesFrom(const DETAIL::PanelItem& panel);
    UIA::Picture* getBackgroundPicture() const { return m_background.getPicture(); }
    // Loads the picture of `id` into a control's panel item through the
    // form's picture manager; true when it was (re)loaded.
    bool setPanelItemPictureID(DETAIL::PanelItem& item, uint32_t id);
    eDrawMode getBackgroundDrawMode() const { return m_background.getDrawMode(); }
    uint32_t getBackgroundColor() const { return m_background.getColor(); }
    uint32_t getBackgroundPictureID() const { return m_background.getPictureID(); }

    // --- Controls -------------------------------------------------------
    // Takes ownership; null is ignored.
    virtual void addControl(Control* control);
    virtual void frontControl(Control* control);
    // Takes the back-most control of that ID off the form; the caller owns it.
    virtual Control* detachControl(uint32_t id);
    virtual void removeControl(uint32_t id);
    virtual void removeAllControls();
    // The front-most control of that ID, null when none.
    Control* getControl(uint32_t id) const;
    const std::vector<Control*>& getControls() const { return m_collControls; }
    bool getControlVisible(uint32_t id) const;
    bool getControlEnable(uint32_t id) const;
    void setControlVisible(uint32_t id, bool visible);
    void setControlEnable(uint32_t id, bool enable);
    void setControlPosition(uint32_t id, const GP::Rect& rect);
    void moveAllControlsBy(const GP::Point& offset);
    GP::Rect getControlArea() const;
    // The front-most visible (and, when asked, enabled) control at the point.
    Control* pointOverControl(const GP::Point& point, bool enabledOnly) const;
    Control* getCaptureControl() const { return m_pCaptureControl; }
    Control* getMouseOverControl() const { return m_pMouseOverControl; }

    // --- Reports from controls ------------------------------------------
    virtual void onControlLayerChanged(const Control& control);
    virtual void onControlEnableChanged(const Control& control);
    virtual void onControlVisibleChanged(const Control& control);
    virtual void onControlSelected(const Control& control, bool selected);
    virtual void onControlKeyFocusChanged(const Control& control, bool focus);
    virtual void setCursor(Control& control, void* cursor);
    virtual void resetCursor();
    void setMouseCapture(Control& control);
    void releaseMouseCapture();
    void addTimerListener(UIA::EventTarget* target, uint32_t timerID, uint32_t period);
    void removeTimerListener(UIA::EventTarget* target, uint32_t timerID);
    // The container changed the form's visibility or size.
    virtual void onFormChanged();

    // --- Invalidation and opaque area -----------------------------------
    virtual void invalidate(uint32_t aspects);
    virtual void invalidateRegion(const GP::Region& region);
    virtual void invalidateRect(const GP::Rect& rect);
    virtual bool getInvalidRegion(GP::Region& out, uint32_t aspects);
    virtual void resetInvalidRegion();
    void setOptDataDirty();
    bool isOptDataDirty() const { return m_bOptDataDirty; }
    void recalcOptData();
    eORBMode getORBMode() const { return m_eORBMode; }
    void setORBMode(eORBMode mode);
    static void setDefaultORBMode(eORBMode mode) { s_eDefaultORBMode = mode; }

    // --- Drawing --------------------------------------------------------
    // Draws the background and the visible controls for the update region
    // (form coordinates; the picture's origin is the form's top-left).
    virtual bool onDraw(UIA::Picture& picture, const GP::Region& update);
    virtual void onDrawBackground(UIA::Picture& picture, const GP::Region& update);
    virtual void onDrawBackground(UIA::Picture& picture, const GP::Rect& background, const GP::Rect& clip);
    GP::Rect getBackgroundRect() const;

    // --- Coordinates through the container ------------------------------
    virtual void translatePointToScreen(GP::Point& point) const;
    virtual void translatePointToWindow(GP::Point& point) const;
    virtual void translateRectToScreen(GP::Rect& rect) const;
    virtual void translateRectToWindow(GP::Rect& rect) const;

    // --- Automation lookups ---------------------------------------------
    virtual Control* getAutomationControlUnderPoint(const GP::Point& point, int& automationID);
    virtual Control* getControlWithAutomationID(int id);

    // --- Form classes ---------------------------------------------------
    static void addFormClass(const char* name, tFactory create);
    static Form* createObject(const char* name);
    static void unregisterAllFormClasses();

protected:
    virtual bool onMouseEvent(uint32_t event, UIA::MouseEventData* data);
    virtual void onLayoutControls(const GP::Point& oldSize);

private:
    struct tTimerListener {
        UIA::EventTarget* target;
        uint32_t timerID;
        uint32_t period;
        uint32_t countdown;
        bool removed;
    };

    bool readControl(GP::Stream& stream, bool oldHeader);
    // Each control present when the form initialises gets onInit once.
    void initControls();
    void insertByLayer(Control* control);
    // Takes the control out of the list and forgets every link to it.
    void unlinkControl(Control* control);
    Control* findBackMost(uint32_t id) const;
    // The front-most visible, disabled control at the point; null for none.
    Control* findDisabledControlAt(int32_t x, int32_t y) const;
    // The control the pointer hovers at the point: the front-most enabled
    // one, else the front-most visible, disabled one; null for none.
    Control* findHoverControlAt(int32_t x, int32_t y) const;
    // Makes the control the one under the pointer: the one before hears the
    // pointer leave, the new one hears it enter.
    void hover(Control* control, UIA::MouseEventData* data);
    // Forgets the control under the pointer and sends it the pointer's
    // leave (with the pointer's event where there is one).
    void forgetHover(UIA::MouseEventData* data = nullptr);
    void updateControlVars(const Control& control);
    bool calcOpaqueControlRegion(GP::Region& out) const;
    void onTimerTick(UIA::EventData* data);
    // Walks the controls front to back, sending the event to those that
    // pass the filter, until one answers true (or all, when untilHandled is
    // false). Survives handlers that change the list.
    template <class Filter>
    bool walkControls(uint32_t event, UIA::EventData* data, bool untilHandled, Filter filter);

    bool m_bInitialized = false;
    uint32_t m_uID = kNoID;
    int32_t m_iWidth = 300;
    int32_t m_iHeight = 200;
    GP::Point m_minimumSize;
    GP::Point m_optimalSize;
    DETAIL::PanelItem m_background;
    bool m_bVisible = false;
    bool m_bResizable = false;
    bool m_bTransparent = false;
    bool m_bForceOriginalSkin = false;
    ResourceManager* m_pResourceManager = nullptr;
    FormContainer* m_pFormContainer = nullptr;
    std::vector<Control*> m_collControls;
    Control* m_pCaptureControl = nullptr;
    Control* m_pMouseOverControl = nullptr;
    Control* m_pMouseOverCandidate = nullptr;
    Control* m_pCursorControl = nullptr;
    eORBMode m_eORBMode;
    GP::Region m_layerRegions[kOpaqueLayers];
    bool m_bOptDataDirty = true;
    bool m_bWholeFormInvalid = true;
    GP::Region m_invalidRegion;
    std::vector<tTimerListener> m_collTimerListeners;
    int32_t m_iTimerWalkDepth = 0;
    bool m_bControlListChanged = false;

    static eORBMode s_eDefaultORBMode;
    static DETAIL::ClassRegistry<Form> m_collFormClasses;
};

} // namespace QZ::XGL
