// The per-instance hub of the plug-in, as far as the database owners and the
// undo system need it: it owns the undo buffer, is its own database owner and
// undo subscriber, and leads to the rack's locks and to the editor's message
// display. The parts of the model (UI, sound, components and real-time
// control databases) join it as they are built; until then the rack's locks
// and the message display are attached from outside.
#pragma once

#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"

#include <cstdint>
#include <memory>

namespace QZ::PM {
class UndoBuffer;
}

namespace QZ::VANE::AUDIO {
class RackLocks;
}

namespace QZ::VANE::DB {

class UIMessageTarget;

class Database : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    // The undo history the Database keeps.
    static constexpr int32_t kMaxNumUndos = 20;
    static constexpr int64_t kMaxUndoMemory = 2097152; // bytes

    Database();
    ~Database() override;

    // Creates the undo buffer (exceptions on; 20 steps and 2 MiB, set under
    // its lock), becomes its own database, then enables recording.
    bool init();
    // Only when initialised: de-initialises the undo buffer.
    void deInit();
    bool isInitialized() const { return m_bInitialized; }

    void onDatabaseSet() override;
    QZ::PM::UndoBuffer* getUndoBuffer() override { return m_pUndoBuffer.get(); }
    Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }

    // The audio rack's locks (null while there is no rack).
    void setRackLocks(AUDIO::RackLocks* locks);
    AUDIO::RackLocks* getRackLocks() const { return m_pRackLocks; }
    // The editor's message display (null while there is none).
    void setUIMessageTarget(UIMessageTarget* target) { m_pUIMessageTarget = target; }
    UIMessageTarget* getUIMessageTarget() const { return m_pUIMessageTarget; }

private:
    std::unique_ptr<QZ::PM::UndoBuffer> m_pUndoBuffer;
    AUDIO::RackLocks* m_pRackLocks = nullptr;
    UIMessageTarget* m_pUIMessageTarget = nullptr;
    bool m_bInitialized = false;
};

} // namespace QZ::VANE::DB
