// The window layer started on the headless window system, on a main loop
// with a manual clock, with an application module and its application; and
// a window that records the events it gets, with helpers that build the
// window system's input.
#pragma once

#include "UiaTestSupport.h"

#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Headless/WindowSystemHeadless_UIA.h"
#include "uia/src/Init_UIA.h"
#include "uia/src/Services/Keys_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/StandaloneWindow_UIA.h"
#include "uia/src/Services/WindowPart_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace uia_test {

using DETAIL::NativeEvent;
using DETAIL::WindowSystem;
using DETAIL::WindowSystemHeadless;

template <class App = Application>
struct HeadlessLayer : AppHarness<App> {
    HeadlessLayer()
    {
        WindowSystem::request(WindowSystem::eHeadless);
        EXPECT_TRUE(QZ::UIA::Lib::init(0x2040000, 69));
        system = WindowSystemHeadless::getHeadless();
        enterLayoutLetters();
    }
    ~HeadlessLayer() override
    {
        QZ::UIA::Lib::deInit();
        WindowSystem::request(WindowSystem::eAutomatic);
    }

    // The key tables are built once per process: when an earlier test built
    // them without a keyboard layout, the headless layout's letters are
    // entered now, as the layer's start enters them.
    void enterLayoutLetters()
    {
        const DETAIL::KeyboardLayout* layout = system->getKeyboardLayout();
        for (int level = layout->getLevelCount() - 1; level >= 0; --level)
            for (int macKey = 0; macKey < DETAIL::KeyboardLayout::kKeyCount; ++macKey) {
                const uint8_t c = layout->getCharacter(level, macKey);
                if (c >= 'A' && c <= 'Z' && DETAIL::Keys::UIAToMacOS(c) == DETAIL::KeyTables::kNoKey)
                    DETAIL::Keys::add(c, uint32_t(macKey), false);
            }
    }

    // Runs the main loop until nothing more is due: the window server's
    // events, then the paints they ask for.
    void pump()
    {
        for (int round = 0; round < 100 && this->manual.loop.pump(); ++round) {
        }
    }

    // Mouse input at a client point of the native window of the handle.
    NativeEvent mouse(NativeEvent::eKind kind, void* handle, int32_t x, int32_t y, uint32_t time = 0,
                      uint32_t button = NativeEvent::ePrimary, uint32_t modifiers = 0)
    {
        NativeEvent event(kind);
        event.position = QZ::GP::Point(x, y);
        const QZ::GP::Rect client = system->findWindow(handle)->clientRect;
        event.screenPosition = QZ::GP::Point(client.x1 + x, client.y1 + y);
        event.time = time;
        event.button = button;
        event.modifiers = modifiers;
        return event;
    }
    static NativeEvent key(NativeEvent::eKind kind, uint32_t macKey, uint32_t modifiers, uint8_t character)
    {
        NativeEvent event(kind);
        event.macKey = macKey;
        event.modifiers = modifiers;
        event.character = character;
        return event;
    }
    bool inject(WindowBase& window, const NativeEvent& event) { return system->inject(window.getOSHandle(), event); }

    WindowSystemHeadless* system = nullptr;
};

// One event as a window saw it.
struct SeenEvent {
    uint32_t event = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t button = 0;
    uint32_t action = 0;
    uint32_t modifiers = 0;
    uint32_t key = 0;
    uint32_t positionKey = 0;
    bool firstPress = false;
    char character = 0;
    uint32_t command = 0;
};

// Records its events (with their records) and answers those in `handled`;
// `onSeen` runs for each event after it was recorded.
template <class Base>
struct Recording : Base {
    bool onEvent(uint32_t event, EventData* data) override
    {
        SeenEvent seen;
        seen.event = event;
        if (data && event >= eEvtMouseButton && event <= eEvtMouseWheel) {
            const auto* mouse = static_cast<MouseEventData*>(data);
            seen.x = mouse->x;
            seen.y = mouse->y;
            seen.modifiers = mouse->modifiers;
            if (event == eEvtMouseButton) {
                seen.button = static_cast<MouseButtonEventData*>(data)->button;
                seen.action = static_cast<MouseButtonEventData*>(data)->action;
            }
        } else if (data && (event == eEvtKeyDown || event == eEvtKeyUp)) {
            seen.key = static_cast<KeyEventData*>(data)->key;
            seen.positionKey = static_cast<KeyEventData*>(data)->positionKey;
            if (event == eEvtKeyDown)
                seen.firstPress = static_cast<KeyDownEventData*>(data)->firstPress;
        } else if (data && event == eEvtChar) {
            seen.character = static_cast<CharEventData*>(data)->character;
        } else if (data && event >= eEvtCommand && event <= eEvtMenuUpdate) {
            seen.command = static_cast<CommandEventData*>(data)->command;
        } else if (data && event == eEvtIdealSize && ideal.x > 0) {
            static_cast<IdealSizeEventData*>(data)->width = ideal.x;
            static_cast<IdealSizeEventData*>(data)->height = ideal.y;
        }
        seen_.push_back(seen);
        if (onSeen)
            onSeen(event, data);
        if (handled.count(event))
            return true;
        return Base::onEvent(event, data);
    }

    // The numbers of the events seen, in order, leaving out those listed.
    std::vector<uint32_t> numbers(const std::set<uint32_t>& leaveOut = {}) const
    {
        std::vector<uint32_t> out;
        for (const SeenEvent& s : seen_)
            if (!leaveOut.count(s.event))
                out.push_back(s.event);
        return out;
    }
    std::vector<SeenEvent> of(uint32_t event) const
    {
        std::vector<SeenEvent> out;
        for (const SeenEvent& s : seen_)
            if (s.event == event)
                out.push_back(s);
        return out;
    }

    std::vector<SeenEvent> seen_;
    std::set<uint32_t> handled;
    std::function<void(uint32_t, EventData*)> onSeen;
    QZ::GP::Point ideal;
};

// Accepts every drag over it and keeps what is dropped.
struct FileDropWindow : Recording<StandaloneWindow> {
    bool onEvent(uint32_t event, EventData* data) override
    {
        if (event == eEvtDragOver)
            static_cast<DragDropRequestEventData*>(data)->target = this;
        if (event == eEvtDrop)
            dropped = static_cast<DragDropFileNameData*>(static_cast<DragDropReceiveEventData*>(data)->data)
                          ->m_collFileNames;
        return Recording<StandaloneWindow>::onEvent(event, data) || event == eEvtDragOver;
    }
    QZ::GP::FileNameColl dropped;
};

} // namespace uia_test
