// Where the product form manager places its forms: title bar on top, the
// left column (left frame menu, the chosen page, the foot-controller panel
// at the bottom) and the right column (tool bar, rack view down to the
// bottom); the window's size follows from the forms. Inside a host the
// window keeps the frame it has with the rack shown, the hidden parts
// covered by the side fills; the stand-alone window shrinks to what it
// shows.
#include "src/gui/KorvaneFormManagerKV_GUI.h"

#include "src/Products/Korvane/TargetInfo_DB.h"

#include <algorithm>

namespace QZ::VANE::GUI {

namespace {

int32_t heightOf(const XGL::Form* form) { return form != nullptr ? form->getVisibleSize().y : 0; }
int32_t widthOf(const XGL::Form* form) { return form != nullptr ? form->getVisibleSize().x : 0; }

} // namespace

int32_t KorvaneFormManagerKV::getCorrectHeight(int32_t userHeight)
{
    if (!m_bRackWish)
        return heightOf(m_pToolBar.get());
    int32_t height = 0;
    if (getExclusiveForm() == nullptr) { // clears a left frame wish without a page
        height = heightOf(m_pToolBar.get()) + kRackMinimalHeight;
    } else {
        height = kRackMinimalHeight;
        if (m_bStompdeskWish && hasStompdeskForm())
            height += heightOf(getStompdeskForm());
    }
    return std::max(height, userHeight);
}

int32_t KorvaneFormManagerKV::getCorrectWidth(int32_t)
{
    int32_t width = widthOf(m_pToolBar.get());
    XGL::Form* page = getExclusiveForm();
    if (m_bRackWish && page != nullptr) {
        int32_t left = widthOf(page);
        if (m_bStompdeskWish && hasStompdeskForm())
            left = std::max(left, widthOf(getStompdeskForm()));
        width += left;
    }
    return width;
}

void KorvaneFormManagerKV::hideFootControllerPanels()
{
    if (!hasStompdeskForm())
        return;
    hide(m_pStompdesk2Panel);
    hide(m_pZOVuruziPanel);
}

void KorvaneFormManagerKV::resizeIfNeeded(XGL::Form* form, const GP::Point& size)
{
    if (form->getVisibleSize() != size)
        resizeForm(*form, size.x, size.y);
}

XGL::Form* KorvaneFormManagerKV::choosePage(bool fullScreen) const
{
    if (!m_bLeftFrameWish && !fullScreen)
        return nullptr;
    if (m_bComponentBoxWish)
        return m_pComponentBoxForm.get();
    if (m_bPreferencesWish)
        return m_pPreferencesForm.get();
    if (m_bPresetManagerWish)
        return m_pPresetManager.get();
    return nullptr;
}

bool KorvaneFormManagerKV::keepsItsFrame() const { return !DB::TargetInfo::isStandalone(); }

// The height that shows the rack below the bars, and the foot-controller
// panel below the page when it is wished, at least the user's.
int32_t KorvaneFormManagerKV::getHostHeight(int32_t userHeight) const
{
    int32_t height = std::max(userHeight, heightOf(m_pToolBar.get()) + kRackMinimalHeight);
    if (m_bStompdeskWish && hasStompdeskForm())
        height = std::max(height, kRackMinimalHeight + heightOf(getStompdeskForm()));
    return height;
}

// The width of the page the left frame shows, or would show when turned on.
int32_t KorvaneFormManagerKV::getLeftColumnWidth() const
{
    const XGL::Form* page = choosePage(true);
    return widthOf(page != nullptr ? page : m_pPresetManager.get());
}

// A side fill covers a part of the window nothing else is shown in.
void KorvaneFormManagerKV::placeFill(XGL::Form* fill, const GP::Rect& area)
{
    if (area.isEmpty()) {
        hide(fill);
        return;
    }
    show(fill);
    resizeIfNeeded(fill, GP::Point(area.getWidth(), area.getHeight()));
    setPosition(fill, area.getTopLeft());
}

void KorvaneFormManagerKV::arrangeForms()
{
    if (!areFormsCreated())
        return;
    if (m_pStompdesk2Panel != nullptr)
        hide(m_pStompdesk2Panel);
    if (m_pZOVuruziPanel != nullptr)
        hide(m_pZOVuruziPanel);
    const bool fullScreen = isMainWindowFullScreen();
    const bool keepFrame = keepsItsFrame() && !fullScreen;
    int32_t height = getCorrectHeight(getUserSize().y);
    bool showRack = m_bRackWish;
    bool large = m_bLeftFrameWish && m_bRackWish && (m_bComponentBoxWish || m_bPreferencesWish || m_bPresetManagerWish);
    if (fullScreen) {
        height = getMaxClientSize().y;
        showRack = true;
        large = true;
    }
    if (keepFrame)
        height = getHostHeight(getUserSize().y);
    hide(m_pLeftFill.get());
    hide(m_pRightFill.get());
    show(large || keepFrame ? m_pTitleBarLarge.get() : m_pTitleBarSmall.get());
    hide(large || keepFrame ? m_pTitleBarSmall.get() : m_pTitleBarLarge.get());
    (large ? show : hide)(m_pLeftFrameMenu.get());
    const int32_t title = heightOf(getTitleBar());

    if (!showRack) {
        hide(m_pComponentBoxForm.get());
        hide(m_pPresetManager.get());
        hide(m_pPreferencesForm.get());
        hide(m_pRack.get());
        hideFootControllerPanels();
        show(m_pToolBar.get());
        if (keepFrame) {
            placeBarsInFrame(title, height);
            return;
        }
        setPosition(m_pToolBar.get(), GP::Point(0, title));
        XGL::Form* small = m_pTitleBarSmall.get();
        resizeIfNeeded(small, GP::Point(widthOf(m_pToolBar.get()), heightOf(small)));
        show(small);
        setPosition(small, GP::Point(0, 0));
        return;
    }

    int32_t x0 = 0;
    if (XGL::Form* page = choosePage(fullScreen)) {
        placePage(page, title, height);
        x0 = widthOf(page);
    } else {
        hide(m_pComponentBoxForm.get());
        hide(m_pPresetManager.get());
        hide(m_pPreferencesForm.get());
        hideFootControllerPanels();
        if (keepFrame) {
            x0 = getLeftColumnWidth();
            placeFill(m_pLeftFill.get(), GP::Rect(0, title, x0, height));
        }
    }
    show(m_pToolBar.get());
    setPosition(m_pToolBar.get(), GP::Point(x0, title));
    const int32_t width = x0 + widthOf(m_pToolBar.get());
    placeRack(x0, height);
    placeTitleBar(width);
    if (fullScreen)
        placeSideFills(width);
}

// Inside a host without the rack: the bars where they are with the rack,
// the left column and the rack's place covered by the side fills.
void KorvaneFormManagerKV::placeBarsInFrame(int32_t title, int32_t height)
{
    const int32_t x0 = getLeftColumnWidth();
    const int32_t width = x0 + widthOf(m_pToolBar.get());
    const int32_t rackTop = title + heightOf(m_pToolBar.get());
    setPosition(m_pToolBar.get(), GP::Point(x0, title));
    placeFill(m_pLeftFill.get(), GP::Rect(0, title, x0, height));
    placeFill(m_pRightFill.get(), GP::Rect(x0, rackTop, width, height));
    placeTitleBar(width);
}

void KorvaneFormManagerKV::placeTitleBar(int32_t width)
{
    XGL::Form* titleBar = getTitleBar();
    if (widthOf(titleBar) != width)
        resizeIfNeeded(titleBar, GP::Point(width, heightOf(titleBar)));
    m_pLeftFrameMenu->invalidate(0);
    setPosition(titleBar, GP::Point(0, 0));
}

void KorvaneFormManagerKV::placePage(XGL::Form* page, int32_t title, int32_t height)
{
    show(m_pLeftFrameMenu.get());
    setPosition(m_pLeftFrameMenu.get(), GP::Point(0, title));
    const int32_t top = title + heightOf(m_pLeftFrameMenu.get());
    int32_t bottom = height;
    if (m_bStompdeskWish && hasStompdeskForm()) {
        XGL::Form* panel = getStompdeskForm();
        show(panel);
        bottom = height - heightOf(panel);
        setPosition(panel, GP::Point(0, bottom));
    } else {
        hideFootControllerPanels();
    }
    setExclusiveView(page);
    if (bottom - top != heightOf(page))
        resizeIfNeeded(page, GP::Point(widthOf(page), bottom - top));
    page->setVisibleSize(page->getVisibleSize());
    setPosition(page, GP::Point(0, top));
}

void KorvaneFormManagerKV::placeRack(int32_t x0, int32_t height)
{
    XGL::Form* rack = m_pRack.get();
    show(rack);
    const int32_t toolBarHeight = heightOf(m_pToolBar.get());
    const int32_t rackHeight = height - toolBarHeight - heightOf(getTitleBar());
    if (rackHeight != heightOf(rack))
        resizeIfNeeded(rack, GP::Point(widthOf(rack), rackHeight));
    if (widthOf(m_pToolBar.get()) != widthOf(rack))
        resizeIfNeeded(rack, GP::Point(widthOf(m_pToolBar.get()), heightOf(rack)));
    rack->setVisibleSize(rack->getVisibleSize());
    setPosition(rack, GP::Point(x0, heightOf(getTitleBar()) + toolBarHeight));
}

void KorvaneFormManagerKV::placeSideFills(int32_t width)
{
    const GP::Point screen = getMaxClientSize();
    const int32_t margin = (screen.x - width) / 2;
    for (uint32_t i = 0; i < getFormCount(); ++i) {
        XGL::Form* form = getFormAtIndex(i);
        const GP::Rect& layout = getFormLayout(form)->layout;
        setFormPosition(*form, GP::Point(layout.x1 + margin, layout.y1));
    }
    struct {
        XGL::Form* form;
        int32_t x;
    } const fills[] = {{m_pLeftFill.get(), 0}, {m_pRightFill.get(), width + margin}};
    for (const auto& fill : fills) {
        show(fill.form);
        resizeIfNeeded(fill.form, GP::Point(margin, screen.y));
        setFormPosition(*fill.form, GP::Point(fill.x, 0));
    }
}

} // namespace QZ::VANE::GUI
