// The plug-in interface object of one instance: the host interface plus what
// the native process asks of the plug-in side. It describes each automatable
// parameter as a host control, carries automation gestures to the host, does
// the idle work after a program change and turns the instrument's state into
// the host's settings chunk and back.
#pragma once

#include <atomic>

#include "ab/src/InstrumentTypes_AB.h"
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Common/Point_GP.h"
#include "rtas/GestureQueue_RTAS.h"
#include "rtas/InterfaceRTAS_AB.h"

#include <cstdint>
#include <string>

namespace QZ::XGL {
class Control;
class ResourceManager;
} // namespace QZ::XGL

namespace QZ::RTAS {

class EditorBase;

class Synth : public QZ::AB::InterfaceRTAS {
public:
    // The chunk stream's first buffer; it doubles when a write does not fit.
    static constexpr uint64_t kChunkBufferSize = 0x40000;
    static constexpr int32_t kTextBufferSize = 128;

    Synth(uint32_t numInputChannels, uint32_t numOutputChannels);
    ~Synth() override;

    void touchAutomationParameter(uint32_t index, QZ::AB::eThread thread) override;
    void changeAutomationParameter(uint32_t index, float value, QZ::AB::eThread thread) override;
    void releaseAutomationParameter(uint32_t index, QZ::AB::eThread thread) override;
    void onProgramChange() override { m_bProgramChanged = true; }

    virtual int32_t getNumChanges() { return 0; }
    virtual bool compareChunk(const void*, long) { return true; }
    // The editor's size; (0, 0) without an editor.
    virtual void getWindowSize(QZ::GP::Point& size);
    virtual void doIdle(void* event);
    virtual int32_t getControlNumSteps(int32_t index);
    virtual int32_t getControlOrientation(int32_t index);
    virtual bool isDiscreteType(int32_t index);
    // NUL-separated names of at most 31, 16, 8 and 4 characters, then a
    // second NUL; null without an instrument.
    virtual const char* getControlNameString(int32_t index);
    virtual const char* getControlUnitsString(int32_t index);
    virtual float getControlDefaultVal(int32_t index);
    // Whether control index acts on a parameter now; the product knows.
    virtual bool isControlConnected(int32_t) { return true; }
    virtual int32_t getControlColor(int32_t) { return 0; }
    virtual void setControlColor(int32_t, int32_t) {}
    virtual int32_t getControlUnderPoint(QZ::GP::Point) { return 0; }
    // Serialises the state into the chunk stream: its length, 0 without an
    // instrument, -1 when the state could not be written.
    virtual int32_t getChunkSize();
    // Copies what the last getChunkSize produced.
    virtual int32_t getChunk(void* data);
    // The bytes read; -1 when the instrument refused the state.
    virtual int32_t setChunk(const void* data, long length);

    bool fillParamInfo(int32_t index, int32_t nameLength, bool);
    void updateControlColorForID(int32_t id);
    bool isProgramChanged() const { return m_bProgramChanged; }

    // The editor, owned from setEditor on; null without one.
    EditorBase* getEditor() const { return m_pEditor; }
    void setEditor(EditorBase* editor);
    // The skin resources the editor draws from (the application's; not owned).
    QZ::XGL::ResourceManager* getResourceManager() const { return m_pResourceManager; }
    void setResourceManager(QZ::XGL::ResourceManager* resources) { m_pResourceManager = resources; }
    // The gestures on their way to the editor's host (on while it is open).
    GestureQueue& getGestures() { return m_gestures; }
    // The control whose highlight the host is refreshing now, if any.
    QZ::XGL::Control* getHighlightControl() const { return m_pHighlightControl; }
    void setHighlightControl(QZ::XGL::Control* control) { m_pHighlightControl = control; }

private:
    QZ::GP::MemoryStream m_chunkStream;
    QZ::AB::ParameterInfo m_paramInfo;
    // The control m_paramInfo describes, and of which instrument (-1: none).
    int32_t m_iInfoIndex = -1;
    const QZ::AB::IInstrument* m_pInfoInstrument = nullptr;
    std::string m_sName; // the name getControlNameString asks for
    char m_aHostText[kTextBufferSize] = {};
    std::atomic<bool> m_bProgramChanged{false}; // set by the instance's service thread
    EditorBase* m_pEditor = nullptr;
    GestureQueue m_gestures;
    QZ::XGL::ResourceManager* m_pResourceManager = nullptr;
    QZ::XGL::Control* m_pHighlightControl = nullptr;
};

} // namespace QZ::RTAS
