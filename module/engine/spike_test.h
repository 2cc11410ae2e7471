#pragma once
// The noise test: a sample that is a spike one row high in its column.
#include <cstdint>

// A peak above both near neighbours, or a dip below both, where on at least one side
// the column does not go on falling (peak) or climbing (dip) beyond the near neighbour.
inline bool IsVerticalSpike(uint8_t farAbove, uint8_t nearAbove, uint8_t centre, uint8_t nearBelow,
                            uint8_t farBelow) {
    if (centre > nearAbove && centre > nearBelow) {
        return farAbove >= nearAbove || farBelow >= nearBelow;
    }
    if (centre < nearAbove && centre < nearBelow) {
        return nearAbove >= farAbove || nearBelow >= farBelow;
    }
    return false;
}
