/*
 * Saves a component into memory and loads back the stream kept from the previous traversal,
 * whatever the direction, with the rack blocked when the component has one.
 */
#include "src/database/ComponentSnapshot_DB.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"

namespace QZ::VANE::DB {

namespace {
// The snapshot stream starts with 128 bytes and grows by 128.
constexpr unsigned long kSnapshotStep = 128;
} // namespace

ComponentSnapshot::ComponentSnapshot(COMP::Component* component) : m_pComponent(component) {}

ComponentSnapshot::~ComponentSnapshot() = default;

bool ComponentSnapshot::traverseCommand(bool, eCommand)
{
    AUDIO::RackBlocker blocker;
    if (Rack* rack = m_pComponent->getRack())
        rack->getAudioRack().block(blocker, eRackViewAccess);
    auto current = std::make_unique<QZ::GP::MemoryStream>();
    current->init(QZ::GP::IStorage::eReadWrite, kSnapshotStep, kSnapshotStep);
    current->setByteOrder(QZ::GP::Endian::eLittleEndian);
    // Saved before the load below overwrites the component; the other order would record the state
    // just restored.
    m_pComponent->save(*current);
    if (m_pSaved) {
        // The kept stream was last written to, so it is rewound before reading.
        m_pSaved->getStorage()->seek(0, QZ::GP::IStorage::eFromBegin);
        m_pComponent->load(*m_pSaved);
    }
    m_pSaved = std::move(current);
    return true;
}

bool ComponentSnapshot::implDeInit()
{
    m_pSaved.reset();
    return true;
}

} // namespace QZ::VANE::DB
