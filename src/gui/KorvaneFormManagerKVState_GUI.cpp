// The editor's layout in the session: one chunk block of ten items (the six
// wishes and live mode as bytes, the user size, the open preferences page,
// the left frame wish). Reading takes item after item while the block has
// some; items a block lacks keep their current values, items a newer writer
// added are skipped when the block closes.
#include "src/database/ChunkBlock_DB.h"
#include "src/gui/KorvaneFormManagerKV_GUI.h"

namespace QZ::VANE::GUI {

namespace {

void writeBool(DB::ChunkBlockWrite& block, bool value) { block << uint8_t(value ? 1 : 0); }

void readBool(DB::ChunkBlockRead& block, bool& value)
{
    uint8_t byte = 0;
    if (block >> byte)
        value = byte != 0;
}

} // namespace

void KorvaneFormManagerKV::save(GP::Stream& stream)
{
    DB::ChunkBlockWrite block(&stream, kStateVersion);
    writeBool(block, m_bRackWish);
    writeBool(block, m_bComponentBoxWish);
    writeBool(block, m_bPresetManagerWish);
    writeBool(block, m_bPreferencesWish);
    writeBool(block, m_bStompdeskWish);
    writeBool(block, m_bLiveMode);
    block << int32_t(getUserSize().x) << int32_t(getUserSize().y);
    block << int32_t(getOpenPreferencesPage());
    writeBool(block, m_bLeftFrameWish);
    block.endBlockWrite();
}

void KorvaneFormManagerKV::load(GP::Stream& stream)
{
    DB::ChunkBlockRead block(&stream);
    // Each item takes effect as soon as it is read, so an error further on
    // keeps what came before it.
    readBool(block, m_bRackWish);
    readBool(block, m_bComponentBoxWish);
    readBool(block, m_bPresetManagerWish);
    readBool(block, m_bPreferencesWish);
    readBool(block, m_bStompdeskWish);
    readBool(block, m_bLiveMode);
    GP::Point size = getUserSize();
    const bool hasWidth = block >> size.x;
    const bool hasHeight = block >> size.y;
    if (hasWidth || hasHeight)
        KorvaneFormManagerBase::setUserSizeSilently(size);
    m_bWindowDefaultsApplied = true;
    int32_t page = 0;
    block >> page;
    setOpenPreferencesPage(page);
    readBool(block, m_bLeftFrameWish);
    block.endBlockRead();
    doLayout(nullptr);
}

} // namespace QZ::VANE::GUI
