/*
 * Makes the editor's forms, adds them to the window and connects them to the database, the
 * preferences and the foot controller. The switch methods and the session state change the wish
 * flags; the layout reads those flags and decides which forms show. Queries such as
 * getLeftFrameVisibility go by what is visible now instead, so a wish and its query can differ
 * until the next layout. The foot-controller panels need both the created forms and a database
 * with a rack, so createAndAddForms and onDatabaseSet both try to add them and the later one
 * succeeds. Panels and the rack view's contents must go before the database pointer is cleared.
 */
#include "src/gui/KorvaneFormManagerKV_GUI.h"

#include "src/Products/Korvane/KorvaneAppBase_APP.h"
#include "src/components/Stompdesk2/Stompdesk2Interface_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/ComponentUI_COMP.h"
#include "src/database/UIDatabaseBase_DB.h"
#include "src/database/UIDatabaseKV_DB.h"
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/gui/Bars/LeftFrameMenu_GUI.h"
#include "src/gui/Bars/TitleBar_GUI.h"
#include "src/gui/Rack/Rack_GUI.h"
#include "src/gui/Bars/ToolBar_GUI.h"
#include "src/gui/GuiPreferences_GUI.h"
#include "src/gui/Preferences/PreferencesForm_GUI.h"
#include "src/gui/KorvaneWindowBase_GUI.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"
#include "xgl/src/Controls/PopupMenu_XGL.h"
#include "skin/compiler/MenuLook_SKIN.h"
#include "xgl/src/Fonts/FontManager_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"
#include "xgl/src/Resources/ManagerContainer_XGL.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "xgl/src/Windows/SkinDialogLook_XGL.h"
#include "xhl/src/KV2Control_XHL.h"

namespace QZ::VANE::GUI {

namespace {

// Chooses between the two foot-controller panels: non-zero means m_pStompdesk2Panel, zero means
// m_pZOVuruziPanel. It is read with a default of 1.
constexpr const char* kStompdesk2Key = "Stompdesk2";
constexpr const char* kCalibratedKey = "DK2Calibrated";

struct tFontSpec {
    uint32_t id;
    uint32_t text;
    uint32_t selected;
};

// One row for each font that initFonts sets up. The rows differ only in id and colours; height and
// font data are shared constants.
constexpr tFontSpec kFonts[] = {
    {32, 0xFFEBEBEB, 0xFF0F0F0F}, {33, 0xFF000000, 0xFFFFFFFF}, {34, 0xFFF7DFC5, 0xFF000000},
    {35, 0xFFEFED2C, 0xFF0000C8}, {36, 0xFFFFA800, 0xFF00B0FF}, {37, 0xFF272727, 0xFFFFFFFF},
};

// A form that does not exist counts as hidden, so callers need no null check of their own.
bool visible(const XGL::Form* form) { return form != nullptr && form->isVisible(); }

// The dialogs' buttons (the skin's plain button) and their text colour (the
// light text of the skin's font 1).
constexpr uint32_t kDialogButtonPicture = 2040;
constexpr uint32_t kDialogText = 0xFFE6E6E6;

// Null when the manager has no container yet or the container has no resource manager; callers
// then skip their font work.
XGL::FontManager* fontManagerOf(const XGL::FormManager& manager)
{
    XGL::ManagerContainer* container = manager.getManagerContainer();
    XGL::ResourceManager* resources = container != nullptr ? container->getResourceManager() : nullptr;
    return resources != nullptr ? resources->getFontManager() : nullptr;
}

// A member form of the class registered under that name; a plain form of
// its resource while the class is not registered.
std::unique_ptr<XGL::Form> memberForm(const char* className)
{
    // Since the result may be a plain form, code that needs a Rack or a PreferencesForm asks with
    // dynamic_cast and must cope with null.
    XGL::Form* made = XGL::Form::createObject(className);
    return std::unique_ptr<XGL::Form>(made != nullptr ? made : new XGL::Form());
}

} // namespace

// The forms are only constructed here; createAndAddForms connects them to their resources later.
// The calibration flag starts from the stored preference, so a controller calibrated in an earlier
// session is not prompted for again.
KorvaneFormManagerKV::KorvaneFormManagerKV()
    : m_pTitleBarLarge(std::make_unique<TitleBar>(false)), m_pTitleBarSmall(std::make_unique<TitleBar>(true)),
      m_pRack(memberForm(kRackClass)), m_pToolBar(std::make_unique<ToolBar>()),
      m_pComponentBoxForm(memberForm(kComponentBoxFormClass)), m_pPresetManager(memberForm(kPresetManagerClass)),
      m_pPreferencesForm(memberForm(kPreferencesFormClass)), m_pLeftFrameMenu(std::make_unique<LeftFrameMenu>()),
      m_pLeftFill(std::make_unique<XGL::Form>()), m_pRightFill(std::make_unique<XGL::Form>()),
      m_bCalibrationDone(readIntPreference(kCalibratedKey, 0) != 0)
{
}

KorvaneFormManagerKV::~KorvaneFormManagerKV()
{
    hideOverlayControl();
    resetForms();
    // Forgotten as well as deleted: letting the UI database go below forgets
    // the database, which would remove them again.
    for (XGL::Form** panel : {&m_pStompdesk2Panel, &m_pZOVuruziPanel}) {
        // Deleting a null pointer does nothing, so panels that were never added need no check. The
        // null left behind makes removeFootControllerPanels skip them.
        delete *panel;
        *panel = nullptr;
    }
    // Only a UI database that still points to this manager is reset; one that has since been given
    // another form manager keeps it.
    if (m_pDatabase != nullptr && m_pDatabase->getUIDatabase() != nullptr &&
        m_pDatabase->getUIDatabase()->getFormManager() == this)
        m_pDatabase->getUIDatabase()->resetFormManager();
    m_pDialogLook.reset();
    if (XGL::FontManager* fonts = fontManagerOf(*this))
        for (uint32_t id : m_fontIDs)
            fonts->releaseResource(id);
}

// ---- creation

void KorvaneFormManagerKV::createAndAddForms()
{
    // Popup menus in the skin's menu look (its light font on a dark ground),
    // installed before the forms make their menus.
    constexpr korvane_skin::MenuLook look = korvane_skin::kMenuLook;
    XGL::PopupMenu::init(look.font, look.background, look.selection, look.shadow, look.content, false);
    // The message boxes and the file chooser in the same look, with the
    // skin's buttons.
    XGL::ManagerContainer* container = getManagerContainer();
    if (XGL::ResourceManager* resources = container != nullptr ? container->getResourceManager() : nullptr)
        m_pDialogLook = std::make_unique<XGL::SkinDialogLook>(
            *resources, look.font, kDialogButtonPicture,
            UIA::DETAIL::DialogLook::tColours{look.background, kDialogText, look.content, look.selection, kDialogText,
                                              look.shadow});
    // The rack, the pages and the left frame menu start from the wishes, so a state loaded before
    // the forms exist already counts here.
    createAndAddForm(m_pTitleBarLarge.get(), kTitleBarLargeForm, true);
    createAndAddForm(m_pTitleBarSmall.get(), kTitleBarSmallForm, true);
    createAndAddForm(m_pRack.get(), kRackForm, m_bRackWish);
    createAndAddForm(m_pToolBar.get(), kToolBarForm, true);
    // The tool bar's engine load (its meter and text) changes by itself: it
    // is drawn, but does not keep the editor awake.
    for (uint32_t id : {uint32_t(ToolBar::eCPUMeter), uint32_t(ToolBar::eCPUText)})
        if (XGL::Control* load = m_pToolBar->getControl(id))
            load->setAmbient(true);
    createAndAddForm(m_pComponentBoxForm.get(), kComponentBoxForm, m_bComponentBoxWish);
    createAndAddForm(m_pPresetManager.get(), kPresetManagerForm, m_bPresetManagerWish);
    createAndAddForm(m_pPreferencesForm.get(), kPreferencesForm, m_bPreferencesWish);
    createAndAddForm(m_pLeftFrameMenu.get(), kLeftFrameMenuForm, m_bLeftFrameWish);
    // The two fills share one form resource and start hidden. placeFill and placeSideFills show
    // them and give them their size.
    createAndAddForm(m_pLeftFill.get(), kSideFillForm, false);
    createAndAddForm(m_pRightFill.get(), kSideFillForm, false);
    m_pTitleBarLarge->setResizable(true, GP::Point(0, 0));
    KorvaneFormManagerBase::createAndAddForms();
    // Comes after the base call because it returns at once unless areFormsCreated() is true. If
    // there is no database yet, onDatabaseSet makes the panels later.
    addFootControllerPanels();
}

// Makes both panels or neither. It returns without effect while the forms, the database or the
// rack are absent, and also when a panel already exists, so it can be called from several places
// in any order.
void KorvaneFormManagerKV::addFootControllerPanels()
{
    if (!areFormsCreated() || m_pStompdesk2Panel != nullptr || m_pZOVuruziPanel != nullptr || m_pDatabase == nullptr ||
        m_pDatabase->getSoundDatabase() == nullptr || m_pDatabase->getSoundDatabase()->getRack() == nullptr)
        return;
    DB::Rack& rack = *m_pDatabase->getSoundDatabase()->getRack();
    COMP::Component* stompdesk2 = rack.getStompdesk2(true);
    COMP::Component* zovuruzi = rack.getZOVuruzi(true);
    COMP::ComponentUI* stompdesk2Panel = stompdesk2 != nullptr ? stompdesk2->getCurrentUI() : nullptr;
    COMP::ComponentUI* zovuruziPanel = zovuruzi != nullptr ? zovuruzi->getCurrentUI() : nullptr;
    if (stompdesk2Panel == nullptr || zovuruziPanel == nullptr)
        return;
    for (auto [panel, component] : {std::pair{stompdesk2Panel, stompdesk2}, std::pair{zovuruziPanel, zovuruzi}}) {
        // The panel needs its resource manager before create, which builds it from the component's
        // current UI id.
        initResourceManagerForForm(panel);
        panel->create(component->getCurrentUIID());
    }
    // From here on this manager owns the panels and deletes them, in removeFootControllerPanels or
    // in the destructor.
    setFootControllerPanels(stompdesk2Panel, zovuruziPanel);
}

void KorvaneFormManagerKV::removeFootControllerPanels()
{
    for (XGL::Form** panel : {&m_pStompdesk2Panel, &m_pZOVuruziPanel}) {
        if (*panel == nullptr)
            continue;
        // Taken out of the manager before the delete, so that its list of forms does not keep a
        // pointer to a deleted panel.
        removeForm(*panel);
        delete *panel;
        *panel = nullptr;
    }
}

void KorvaneFormManagerKV::initFonts()
{
    for (const tFontSpec& spec : kFonts)
        initFont(spec.id, kFontHeight, spec.text, spec.selected);
}

void KorvaneFormManagerKV::initFont(uint32_t fontID, int height, const uint32_t& textColour,
                                    const uint32_t& selectedColour)
{
    XGL::FontManager* fonts = fontManagerOf(*this);
    XGL::Font* font = fonts != nullptr ? fonts->allocResource(fontID, false) : nullptr;
    if (font == nullptr)
        return;
    font->setFontResourceID(kFontDataID, 0);
    font->setFontHeight(height);
    font->setMode(XGL::Font::eTrueType);
    font->m_uTextColor = textColour;
    font->m_uSelectionTextColor = selectedColour;
    font->m_uSelectionBackColor = 0;
    // Recorded only after the font was really allocated, so the destructor releases exactly what
    // was taken here.
    m_fontIDs.push_back(fontID);
}

void KorvaneFormManagerKV::onDatabaseSet()
{
    if (m_pDatabase != nullptr && m_pDatabase->getUIDatabase() != nullptr)
        m_pDatabase->getUIDatabase()->setFormManager(this);
    // The default window size is applied at most once. load() sets the same flag, so a size
    // restored from the session is not replaced by the default, and neither is the user's size
    // when another database arrives.
    if (!m_bWindowDefaultsApplied && m_pDatabase != nullptr && m_pDatabase->getUIDatabase() != nullptr) {
        m_pDatabase->getUIDatabase()->resizeWindowDefaults();
        m_bWindowDefaultsApplied = true;
    }
    announceDatabaseToForms();
    addFootControllerPanels();
    doLayout(nullptr);
}

// The order matters: the rack view and the foot-controller panels are cleared while m_pDatabase is
// still valid, then the base sets it to null, and only then do the forms hear of the change.
void KorvaneFormManagerKV::forgetDatabase()
{
    // The rack view's drag preview and its panels belong to this database:
    // they go while it still exists.
    if (auto* rack = dynamic_cast<Rack*>(m_pRack.get())) {
        rack->releasePreview();
        rack->shutDown();
        rack->removeEverything();
    }
    removeFootControllerPanels();
    KorvaneFormManagerBase::forgetDatabase();
    announceDatabaseToForms();
}

// Forms that are not database owners, such as a plain form standing in for an unregistered class,
// are passed over by the cast.
void KorvaneFormManagerKV::announceDatabaseToForms()
{
    // The bars show the database's levels, undo steps and presets; the rack
    // view and the left frame's pages show and edit the rack.
    for (XGL::Form* form : {m_pTitleBarLarge.get(), m_pTitleBarSmall.get(), m_pToolBar.get(), m_pLeftFrameMenu.get(),
                            m_pRack.get(), m_pComponentBoxForm.get(), m_pPresetManager.get(),
                            m_pPreferencesForm.get()})
        if (auto* owner = dynamic_cast<DB::DatabaseOwner*>(form))
            announceDatabase(owner);
}

void KorvaneFormManagerKV::onStructureChanged()
{
    if (auto* rack = dynamic_cast<Rack*>(m_pRack.get()))
        rack->setFullReArrange();
}

// Takes over both panels. The old pointers are overwritten without a delete, so earlier panels
// must be removed first. At most one panel starts visible: with the preference at 1 and the wish
// set, the first shows and the second is added hidden.
void KorvaneFormManagerKV::setFootControllerPanels(XGL::Form* stompdesk2, XGL::Form* zovuruzi)
{
    m_pStompdesk2Panel = stompdesk2;
    m_pZOVuruziPanel = zovuruzi;
    const bool stompdesk2Chosen = readIntPreference(kStompdesk2Key, 1) != 0;
    if (m_pStompdesk2Panel != nullptr)
        addForm(m_pStompdesk2Panel, stompdesk2Chosen && m_bStompdeskWish);
    if (m_pZOVuruziPanel != nullptr)
        addForm(m_pZOVuruziPanel, !stompdesk2Chosen && m_bStompdeskWish);
    doLayout(nullptr);
}

// Does nothing without a database, or when its UI database is of another class: the cast then
// gives null.
void KorvaneFormManagerKV::showAboutScreen()
{
    if (auto* ui = dynamic_cast<DB::UIDatabaseKV*>(m_pDatabase != nullptr ? m_pDatabase->getUIDatabase() : nullptr))
        ui->showAboutScreen();
}

// The preferences form knows the page the user has open; the stored number only answers while a
// plain form stands in its place.
int32_t KorvaneFormManagerKV::getOpenPreferencesPage() const
{
    if (const auto* form = dynamic_cast<const PreferencesForm*>(m_pPreferencesForm.get()))
        return form->getOpenPage();
    return m_iPreferencesPage;
}

// Stored here as well as passed on, so that getOpenPreferencesPage can still answer with this page
// when there is no real preferences form.
void KorvaneFormManagerKV::setOpenPreferencesPage(int32_t page)
{
    m_iPreferencesPage = page;
    if (auto* form = dynamic_cast<PreferencesForm*>(m_pPreferencesForm.get()))
        form->setOpenPage(page);
}

RackViewLink* KorvaneFormManagerKV::getRackViewLink() { return dynamic_cast<Rack*>(m_pRack.get()); }

APP::KorvaneAppBase* KorvaneFormManagerKV::getApplicationBase()
{
    return dynamic_cast<APP::KorvaneAppBase*>(UIA::Application::getApplication());
}

// ---- events

bool KorvaneFormManagerKV::onEvent(uint32_t event, UIA::EventData* data)
{
    if (event == UIA::eEvtTimer)
        tryCalibration();
    return KorvaneFormManagerBase::onEvent(event, data);
}

// Runs on each timer event until calibration is done. The cheap checks come first: the done flag,
// an open window, a fully initialized application and a connected controller. Only then are the
// prompt and the preferences reached.
void KorvaneFormManagerKV::tryCalibration()
{
    if (m_bCalibrationDone || m_pDatabase == nullptr || m_pDatabase->getUIDatabase() == nullptr ||
        !m_pDatabase->getUIDatabase()->hasOpenWindow())
        return;
    APP::KorvaneAppBase* app = getApplicationBase();
    if (app == nullptr || !app->getIsFullyInitialized())
        return;
    // Without a connected controller there is nothing to calibrate and the
    // preference cannot change: the next tick looks again without reading
    // the preferences file.
    const XHL::KV2Control* controller = COMP::Stompdesk2Interface::getController();
    if (controller == nullptr || !controller->isConnected())
        return;
    // Set before the call so that a timer event handled while doCalibration is still running
    // returns at the first check instead of starting a second one.
    m_bCalibrationDone = true;
    // Prompts only with a connected controller, which then marks it done;
    // otherwise the next tick tries again.
    COMP::Stompdesk2Interface::doCalibration();
    m_bCalibrationDone = readIntPreference(kCalibratedKey, 0) != 0;
}

// Remembers which form menu commands go to: 1 for the rack, 2 for the preset manager, 0 for other
// forms. Losing a selection changes nothing, so the last selected form stays the receiver.
void KorvaneFormManagerKV::onControlSelected(const XGL::Control& control, const XGL::Form& form, bool selected)
{
    KorvaneFormManagerBase::onControlSelected(control, form, selected);
    if (!selected)
        return;
    if (&form == m_pRack.get() && visible(m_pRack.get()))
        m_iMenuCommandReceiver = 1;
    else if (&form == m_pPresetManager.get() && visible(m_pPresetManager.get()))
        m_iMenuCommandReceiver = 2;
    else
        m_iMenuCommandReceiver = 0;
}

// ---- queries

bool KorvaneFormManagerKV::getRackVisibility() const { return visible(m_pRack.get()); }
bool KorvaneFormManagerKV::getComponentBoxVisibility() const { return visible(m_pComponentBoxForm.get()); }
bool KorvaneFormManagerKV::getPreferencesVisibility() const { return visible(m_pPreferencesForm.get()); }
bool KorvaneFormManagerKV::getPresetManagerVisibility() const { return visible(m_pPresetManager.get()); }

// The left frame counts as visible only when the rack and at least one page show; a page without
// the rack does not count.
bool KorvaneFormManagerKV::getLeftFrameVisibility() const
{
    return getRackVisibility() &&
           (getComponentBoxVisibility() || getPreferencesVisibility() || getPresetManagerVisibility());
}

// Inside a host the answer is the large bar regardless of the pages. In the stand-alone target it
// follows what is visible at the moment, so during arrangeForms it can change once the rack or a
// page has been shown or hidden.
XGL::Form* KorvaneFormManagerKV::getTitleBar() const
{
    return getLeftFrameVisibility() || keepsItsFrame() ? m_pTitleBarLarge.get() : m_pTitleBarSmall.get();
}

// The preference is read on each call, so a new choice takes effect at the next layout. The result
// is null while the panels do not exist; callers ask hasStompdeskForm first.
XGL::Form* KorvaneFormManagerKV::getStompdeskForm() const
{
    return readIntPreference(kStompdesk2Key, 1) != 0 ? m_pStompdesk2Panel : m_pZOVuruziPanel;
}

bool KorvaneFormManagerKV::getStompdeskVisibility() const { return hasStompdeskForm() && visible(getStompdeskForm()); }

// Not a pure query: when choosePage finds no page, the left frame wish is cleared. With the wish
// set but no page wished, the answer is null and the left frame stays off until it is switched on
// again.
XGL::Form* KorvaneFormManagerKV::getExclusiveForm()
{
    XGL::Form* page = choosePage(false);
    if (page == nullptr)
        m_bLeftFrameWish = false; // a left frame without a page shows nothing
    return page;
}

// Goes through getExclusiveForm, so this call too can clear the left frame wish.
int32_t KorvaneFormManagerKV::getExclusiveFormMinimalHeight()
{
    return getExclusiveForm() != nullptr ? kRackMinimalHeight : 0;
}

// The remembered receiver counts only while its form is visible. Hiding the rack gives 0, and
// showing it again gives 1 without a new selection.
int32_t KorvaneFormManagerKV::getMenuCommandReceiver() const
{
    if (m_iMenuCommandReceiver == 1 && getRackVisibility())
        return 1;
    if (m_iMenuCommandReceiver == 2 && getPresetManagerVisibility())
        return 2;
    return 0;
}

KorvaneFormManagerKV::tWishes KorvaneFormManagerKV::getWishes() const
{
    // Filled by position, so the order must follow the fields of tWishes; live mode comes before
    // the left frame wish.
    return {m_bRackWish,      m_bComponentBoxWish, m_bPresetManagerWish, m_bPreferencesWish,
            m_bStompdeskWish, m_bLiveMode,         m_bLeftFrameWish};
}

// ---- switches

void KorvaneFormManagerKV::switchRackVisibility()
{
    const bool wasVisible = getRackVisibility();
    // In full screen arrangeForms shows the rack whatever the wish says, so hiding it has to end
    // full screen first.
    if (wasVisible && isMainWindowFullScreen())
        endMainWindowFullScreen();
    m_bRackWish = !wasVisible;
    doLayout(nullptr);
}

// Choosing the visible page closes the left frame but keeps the page's wish, so the same page
// returns when the frame is opened again. Choosing another page replaces the current one: with the
// component box open, switching to the preferences leaves only the preferences wish set.
void KorvaneFormManagerKV::switchPage(bool& wish, XGL::Form* form)
{
    if (visible(form)) {
        m_bLeftFrameWish = false;
        wish = true;
    } else {
        // wish refers to one of these three flags, so it must be set after they are cleared.
        m_bComponentBoxWish = false;
        m_bPreferencesWish = false;
        m_bPresetManagerWish = false;
        wish = true;
    }
    doLayout(nullptr);
}

void KorvaneFormManagerKV::switchComponentBoxVisibility() { switchPage(m_bComponentBoxWish, m_pComponentBoxForm.get()); }
void KorvaneFormManagerKV::switchPreferencesVisibility() { switchPage(m_bPreferencesWish, m_pPreferencesForm.get()); }
void KorvaneFormManagerKV::switchPresetManagerVisibility() { switchPage(m_bPresetManagerWish, m_pPresetManager.get()); }

void KorvaneFormManagerKV::switchLeftFrameVisibility()
{
    m_bLeftFrameWish = !getLeftFrameVisibility();
    if (m_bLeftFrameWish) {
        m_bLiveMode = false;
        // The left frame is laid out only beside the rack, so opening it brings the rack back too.
        m_bRackWish = true;
        // Without a page wish getExclusiveForm would clear the left frame wish again during the
        // layout, so the preset manager serves as the default page.
        if (!m_bComponentBoxWish && !m_bPreferencesWish && !m_bPresetManagerWish)
            m_bPresetManagerWish = true;
    } else if (isMainWindowFullScreen()) {
        // Full screen ignores the left frame wish when it chooses a page, so the frame can only
        // close after full screen has ended.
        endMainWindowFullScreen();
    }
    doLayout(nullptr);
}

void KorvaneFormManagerKV::switchStompdeskVisibility()
{
    m_bStompdeskWish = !getStompdeskVisibility();
    if (m_bStompdeskWish) {
        // The panel is placed by placePage, below the page in the left column, so showing it needs
        // the left frame and the rack as well. Switching it off leaves both as they are.
        m_bLeftFrameWish = true;
        m_bRackWish = true;
        m_bLiveMode = false;
    }
    doLayout(nullptr);
}

void KorvaneFormManagerKV::setExclusiveView(XGL::Form* form)
{
    // Hidden before form is shown, because form is normally one of these three. The position set
    // below is provisional: placePage moves the page under the left frame menu.
    hide(m_pPresetManager.get());
    hide(m_pComponentBoxForm.get());
    hide(m_pPreferencesForm.get());
    show(form);
    if (form != nullptr)
        setFormPosition(*form, GP::Point(0, 0));
}

// Null inside a host, where the window is not ours to switch; isMainWindowFullScreen then answers
// false and endMainWindowFullScreen does nothing.
KorvaneWindowBase* KorvaneFormManagerKV::getMainWindow() const
{
    return DB::TargetInfo::isStandalone() ? dynamic_cast<KorvaneWindowBase*>(getManagerContainer()) : nullptr;
}

bool KorvaneFormManagerKV::isMainWindowFullScreen() const
{
    const KorvaneWindowBase* window = getMainWindow();
    return window != nullptr && window->getFullScreen();
}

void KorvaneFormManagerKV::endMainWindowFullScreen()
{
    if (KorvaneWindowBase* window = getMainWindow())
        window->setFullScreen(false);
}

} // namespace QZ::VANE::GUI
