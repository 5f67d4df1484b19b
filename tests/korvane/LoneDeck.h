// A tape deck's engine on its own media, without a database (rate 44.1 kHz,
// control period 128).
#pragma once

#include "src/components/TapeDeck/TapeDeckMedia_COMP.h"

namespace korvane_test {

template <class Deck>
struct LoneDeck {
    QZ::VANE::COMP::TapeDeckMedia media;
    Deck deck;
    LoneDeck()
    {
        deck.setMedia(&media);
        deck.setSampleRate(44100.0f, 128);
        deck.init();
    }
    ~LoneDeck() { deck.deInit(); }
    LoneDeck(const LoneDeck&) = delete;
    LoneDeck& operator=(const LoneDeck&) = delete;
};

} // namespace korvane_test
