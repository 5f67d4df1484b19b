#include "src/database/Database_DB.h"

#include "src/database/RackLocks_AUDIO.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

namespace QZ::VANE::DB {

Database::Database() = default;

Database::~Database() = default;

bool Database::init()
{
    if (!m_pUndoBuffer) {
        m_pUndoBuffer = std::make_unique<QZ::PM::UndoBuffer>();
        m_pUndoBuffer->setThrowExceptions(true);
        m_pUndoBuffer->lockCriticalSection();
        m_pUndoBuffer->setMaxNumUndos(kMaxNumUndos);
        m_pUndoBuffer->setMaxMemoryConsumption(kMaxUndoMemory);
        m_pUndoBuffer->unlockCriticalSection();
    }
    if (m_pRackLocks)
        m_pRackLocks->setUndoBuffer(m_pUndoBuffer.get());
    setDatabase(this);
    m_pUndoBuffer->setEnabled(true);
    m_bInitialized = true;
    return true;
}

void Database::deInit()
{
    if (m_bInitialized && m_pUndoBuffer)
        m_pUndoBuffer->deInit();
    m_bInitialized = false;
}

void Database::onDatabaseSet() {}

void Database::setRackLocks(AUDIO::RackLocks* locks)
{
    m_pRackLocks = locks;
    if (m_pRackLocks)
        m_pRackLocks->setUndoBuffer(m_pUndoBuffer.get());
}

} // namespace QZ::VANE::DB
