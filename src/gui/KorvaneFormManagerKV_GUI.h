// The form manager of the product's editor window. It owns the window's
// main forms (title bars, tool bar, left frame menu, rack view, the three
// pages of the left frame, the full-screen side fills) and places the two
// fixed foot-controller panels; keeps the user's layout wishes with the
// switches the bars call; lays the forms out; saves and restores the layout
// in the session; makes the window's text fonts; and runs the one-time
// foot-controller calibration prompt.
//
// Member forms are made by their registered classes; a program that
// registers none of them (a test) gets plain forms of their skin records.
#pragma once

#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/KorvaneFormManagerBase_GUI.h"

#include <memory>
#include <vector>

namespace QZ::XGL {
class SkinDialogLook;
}

namespace QZ::VANE::GUI {

class KorvaneWindowBase;

class KorvaneFormManagerKV : public KorvaneFormManagerBase, public BarHost {
public:
    // Skin form records of the member forms.
    static constexpr uint32_t kTitleBarLargeForm = 249;
    static constexpr uint32_t kTitleBarSmallForm = 250;
    static constexpr uint32_t kRackForm = 18;
    static constexpr uint32_t kToolBarForm = 241;
    static constexpr uint32_t kComponentBoxForm = 41;
    static constexpr uint32_t kPresetManagerForm = 32;
    static constexpr uint32_t kPreferencesForm = 42;
    static constexpr uint32_t kLeftFrameMenuForm = 240;
    static constexpr uint32_t kSideFillForm = 362;
    static constexpr int32_t kRackMinimalHeight = 400;
    // The form classes the rack view and the three pages of the left frame
    // are made of (the form class registry; a plain form until registered).
    static constexpr const char* kRackClass = "Rack";
    static constexpr const char* kComponentBoxFormClass = "ComponentBoxForm";
    static constexpr const char* kPresetManagerClass = "PresetManagerForm";
    static constexpr const char* kPreferencesFormClass = "PreferencesForm";
    // The editor's TrueType fonts: ids 32..37, 10 pixels, from this data.
    static constexpr uint32_t kFontDataID = 13187;
    static constexpr int32_t kFontHeight = 10;
    // Item version and count of the saved layout block.
    static constexpr int32_t kStateVersion = 1;
    static constexpr int32_t kStateItems = 10;

    KorvaneFormManagerKV();
    ~KorvaneFormManagerKV() override;

    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onControlSelected(const XGL::Control& control, const XGL::Form& form, bool selected) override;
    void createAndAddForms() override;
    void onDatabaseSet() override;
    // The database goes first: the bars and member forms let go of it too.
    void forgetDatabase() override;
    // The rack view rebuilds after the current event.
    void onStructureChanged() override;
    void save(GP::Stream& stream) override;
    void load(GP::Stream& stream) override;
    void initFonts() override;
    APP::KorvaneAppBase* getApplicationBase() override;
    void arrangeForms() override;
    bool isVerticalResizable() const override { return m_bRackWish && !m_bLiveMode; }

    // ---- members
    XGL::Form* getTitleBarLarge() const { return m_pTitleBarLarge.get(); }
    XGL::Form* getTitleBarSmall() const { return m_pTitleBarSmall.get(); }
    XGL::Form* getRack() const { return m_pRack.get(); }
    XGL::Form* getToolBar() const { return m_pToolBar.get(); }
    XGL::Form* getComponentBoxForm() const { return m_pComponentBoxForm.get(); }
    XGL::Form* getPresetManager() const { return m_pPresetManager.get(); }
    XGL::Form* getPreferencesForm() const { return m_pPreferencesForm.get(); }
    XGL::Form* getLeftFrameMenu() const { return m_pLeftFrameMenu.get(); }
    XGL::Form* getLeftSideFill() const { return m_pLeftFill.get(); }
    XGL::Form* getRightSideFill() const { return m_pRightFill.get(); }

    // ---- queries
    bool getRackVisibility() const override;
    bool getComponentBoxVisibility() const override;
    bool getPreferencesVisibility() const override;
    bool getPresetManagerVisibility() const override;
    bool getLeftFrameVisibility() const override;
    XGL::Form* getTitleBar() const;
    bool hasStompdeskForm() const { return m_pStompdesk2Panel != nullptr && m_pZOVuruziPanel != nullptr; }
    // The panel the preference "Stompdesk2" chooses.
    XGL::Form* getStompdeskForm() const;
    bool getStompdeskVisibility() const override;
    bool getLiveMode() const { return m_bLiveMode; }
    XGL::Form* getLiveModeForm() const { return nullptr; }
    int32_t getRackMinimalHeight() const { return kRackMinimalHeight; }
    XGL::Form* getExclusiveForm();
    int32_t getExclusiveFormMinimalHeight();
    int32_t getMenuCommandReceiver() const;
    int32_t getCorrectHeight(int32_t userHeight);
    int32_t getCorrectWidth(int32_t unused);

    // ---- switches (each lays the window out again)
    void switchRackVisibility() override;
    void switchComponentBoxVisibility() override;
    void switchPreferencesVisibility() override;
    void switchPresetManagerVisibility() override;
    void switchLeftFrameVisibility() override;
    void switchStompdeskVisibility() override;
    // The UI database's about box over this window (the logo buttons).
    void showAboutScreen() override;
    // The rack view once it is made of its class; null before.
    RackViewLink* getRackViewLink() override;
    void setLiveMode(bool on) { m_bLiveMode = on; }
    void setExclusiveView(XGL::Form* form);

    // The open preferences page (0 global, 1 preset manager, 2 controllers):
    // the preferences form's own once it is made of its class; the number
    // is kept for it until then.
    int32_t getOpenPreferencesPage() const;
    void setOpenPreferencesPage(int32_t page);

    // The wishes as stored in the session.
    struct tWishes {
        bool rack = true;
        bool componentBox = false;
        bool presetManager = true;
        bool preferences = false;
        bool footController = false;
        bool liveMode = false;
        bool leftFrame = true;
    };
    tWishes getWishes() const;
    const std::vector<uint32_t>& getFontIDs() const { return m_fontIDs; }
    bool getWindowDefaultsApplied() const { return m_bWindowDefaultsApplied; }
    bool isCalibrationDone() const { return m_bCalibrationDone; }

    // Makes one editor font: TrueType glyphs of the font data, the pixel
    // height and the colours; kept until the form manager goes.
    void initFont(uint32_t fontID, int height, const uint32_t& textColour, const uint32_t& selectedColour);

protected:
    // The two fixed foot-controller panels (null while missing); the form
    // manager adds them as forms and destroys them with itself.
    void setFootControllerPanels(XGL::Form* stompdesk2, XGL::Form* zovuruzi);
    // Whether the stand-alone main window is in full screen.
    bool isMainWindowFullScreen() const override;
    void endMainWindowFullScreen() override;
    // The stand-alone main window hosting this form manager; null in the
    // plug-in.
    KorvaneWindowBase* getMainWindow() const;

private:
    // A page's switch: visible → the left frame goes (the page stays
    // chosen); otherwise it becomes the only page wished.
    void switchPage(bool& wish, XGL::Form* form);
    void tryCalibration();
    // The current panels of the rack's Stompdesk 2 and audio-signal foot
    // controller, read from their forms, become the two foot-controller
    // forms; once the forms are made and the database has its rack.
    void addFootControllerPanels();
    // The foot-controller forms leave and are destroyed (their components
    // go with the database).
    void removeFootControllerPanels();
    // The arrangement's steps.
    void hideFootControllerPanels();
    XGL::Form* choosePage(bool fullScreen) const;
    void placePage(XGL::Form* page, int32_t titleHeight, int32_t height);
    void placeRack(int32_t x0, int32_t height);
    void placeSideFills(int32_t width);
    // Inside a host the editor's window is the host's: it keeps a size that
    // shows the rack, and the bars keep their place whatever is hidden.
    bool keepsItsFrame() const;
    int32_t getHostHeight(int32_t userHeight) const;
    int32_t getLeftColumnWidth() const;
    void placeFill(XGL::Form* fill, const GP::Rect& area);
    void placeBarsInFrame(int32_t titleHeight, int32_t height);
    void placeTitleBar(int32_t width);
    void resizeIfNeeded(XGL::Form* form, const GP::Point& size);
    // Hands the form manager's database (or none) on to the bars.
    void announceDatabaseToForms();

    std::unique_ptr<XGL::Form> m_pTitleBarLarge;
    std::unique_ptr<XGL::Form> m_pTitleBarSmall;
    std::unique_ptr<XGL::Form> m_pRack;
    std::unique_ptr<XGL::Form> m_pToolBar;
    std::unique_ptr<XGL::Form> m_pComponentBoxForm;
    std::unique_ptr<XGL::Form> m_pPresetManager;
    std::unique_ptr<XGL::Form> m_pPreferencesForm;
    std::unique_ptr<XGL::Form> m_pLeftFrameMenu;
    std::unique_ptr<XGL::Form> m_pLeftFill;
    std::unique_ptr<XGL::Form> m_pRightFill;
    XGL::Form* m_pStompdesk2Panel = nullptr;
    XGL::Form* m_pZOVuruziPanel = nullptr;
    // The message boxes and file choosers in the skin's look, from the
    // forms' creation on.
    std::unique_ptr<XGL::SkinDialogLook> m_pDialogLook;

    bool m_bRackWish = true;
    bool m_bComponentBoxWish = false;
    bool m_bPresetManagerWish = true;
    bool m_bPreferencesWish = false;
    bool m_bStompdeskWish = false;
    bool m_bLiveMode = false;
    bool m_bLeftFrameWish = true;
    bool m_bWindowDefaultsApplied = false;
    int32_t m_iMenuCommandReceiver = 0;
    bool m_bCalibrationDone;
    int32_t m_iPreferencesPage = 0;
    std::vector<uint32_t> m_fontIDs;
};

} // namespace QZ::VANE::GUI
