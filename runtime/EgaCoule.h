// The sixteen-colour table from which displayed items take their default colours.
//
// Colours are in the platform's encoding 0x00BBGGRR (red in the low byte, blue in the third), the
// sixteen colours of the EGA palette in their usual order.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::array<uint32_t, 16> CouleursEGA = {
    0x000000,  // black
    0x800000,  // navy blue
    0x008000,  // green
    0xFFFF00,  // cyan
    0x0000FF,  // red
    0x800080,  // purple
    0x000080,  // maroon
    0xC0C0C0,  // silver
    0x808080,  // grey
    0xFF0000,  // blue
    0x00FF00,  // lime
    0xFFFF80,  // light cyan
    0x8080FF,  // light red
    0xFF00FF,  // magenta
    0x00FFFF,  // yellow
    0xFFFFFF,  // white
};

// The table is a constant: the unit's start only announces it. It has nothing to free.
void InitialiserUniteEgaCoule();
