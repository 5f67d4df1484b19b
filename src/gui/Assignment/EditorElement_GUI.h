// The common part of the assignment editor's rows: the abstract controller
// the row shows, its learn, clear and remove buttons, and the red frame that
// blinks around the learn button (five ticks on, five off) while the layer
// waits for a control to learn.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "src/database/Event_AUDIO.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>
#include <string>

namespace QZ::VANE::DB {
class AELayer;
}

namespace QZ::VANE::GUI {

class EditorElement : public QZ::XGL::Form, public QZ::VANE::DB::DatabaseOwner, public QZ::XGL::ControlListener {
public:
    using AbstractFingerprint = QZ::VANE::AUDIO::Event::AbstractEventFingerprint;
    enum eControl : uint32_t {
        eLearnedName = 3,
        eClear = 4,
        eRemove = 5,
        eLearn = 6,
        eName = 9,
    };
    static constexpr uint32_t kLearnFrameColor = 0xFFFF0000;

    ~EditorElement() override;

    void setAbstractFingerprint(AbstractFingerprint abstract) { m_aAbstract = abstract; }
    AbstractFingerprint getAbstractFingerprint() const { return m_aAbstract; }
    bool isLearning() const { return m_bLearning; }
    int32_t getBlinkCount() const { return m_iBlinkCount; }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update) override;
    void invalidate(uint32_t aspects) override;
    using QZ::XGL::Form::invalidate;
    void onDatabaseSet() override;

    // Fills the row from the model; nothing before it has a database and is
    // initialised.
    virtual void setupElement() {}

    static std::string upperCase(const std::string& text);

protected:
    // Registers the row with its controls and sets the button tool tips
    // (learn, clear, remove).
    void initElement(const uint32_t* listened, size_t count, const char* learnHint, const char* clearHint,
                     const char* removeHint);
    QZ::VANE::DB::AELayer* getLayer() const;
    bool canFill() const { return getDatabasePtr() != nullptr && isInitialized(); }
    // The buttons both kinds of rows share; true when the ID was one of them.
    bool handleCommonButton(uint32_t controlID);
    void setText(uint32_t controlID, const std::string& text);
    void showControl(uint32_t controlID, bool show);

private:
    void onBlinkTick();

    AbstractFingerprint m_aAbstract{};
    bool m_bLearning = false;
    int32_t m_iBlinkCount = 0;
};

} // namespace QZ::VANE::GUI
