// The product's audio class as the plug-in makes it: the product's own
// Database and no preset manager, in the test host of AudioClassHost.h.
#pragma once

#include "AudioClassHost.h"

namespace korvane_test {

class ProductAudioClass : public QZ::VANE::AUDIO::KorvaneAudioClassKV {
public:
    using KorvaneAudioClassKV::KorvaneAudioClassKV;
    QZ::VANE::DB::Database& database() { return *m_pDatabase; }
};

} // namespace korvane_test
