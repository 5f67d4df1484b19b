/*
 * Creates the tuner's audio unit and three panels, and stores the naming mode in the component's
 * block. save writes the base data first and the mode last; load reads in that same order, so the
 * two must be changed together.
 */
#include "src/components/Tuner/TunerComponent_COMP.h"

#include "gp/src/Common/Stream_GP.h"
#include "src/components/Tuner/TunerCompBigUI_COMP.h"
#include "src/components/Tuner/TunerCompMidUI_COMP.h"
#include "src/components/Tuner/TunerCompSmallUI_COMP.h"
#include "src/components/Tuner/TunerComponentAU_COMP.h"
#include "src/database/ChunkBlock_DB.h"

namespace QZ::VANE::COMP {

TunerComponent::TunerComponent()
{
    // The big view is set first so that storeViewMode records it.
    initViewMode(eBig);
    storeViewMode();
}

ComponentAudio* TunerComponent::createAudio() { return new TunerComponentAU(); }
ComponentUI* TunerComponent::createSmallUI() { return new TunerCompSmallUI(); }
ComponentUI* TunerComponent::createMidUI() { return new TunerCompMidUI(); }
ComponentUI* TunerComponent::createBigUI() { return new TunerCompBigUI(); }

void TunerComponent::save(QZ::GP::Stream& stream)
{
    DB::ChunkBlockWrite block(&stream, 1);
    Component::save(stream);
    block << m_iNamingMode;
    block.endBlockWrite();
}

void TunerComponent::load(QZ::GP::Stream& stream)
{
    DB::ChunkBlockRead block(&stream);
    Component::load(stream);
    // A block written without the naming mode leaves it as it is.
    QZ::GP::IStorage* storage = stream.getStorage();
    // Bytes left before the block's end mean that a mode follows the base data. Without a storage
    // the current mode is kept.
    if (storage != nullptr && storage->getPos() < block.getEndPos()) {
        // Reading into a local keeps a failed read from altering the member.
        int32_t mode = m_iNamingMode;
        if (block >> mode)
            m_iNamingMode = mode;
    }
    block.endBlockRead();
}

} // namespace QZ::VANE::COMP
