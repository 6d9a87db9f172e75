// Small helpers over the host's services that every filter uses.
#include "plugin.h"

bool swatchColourAt(int32_t position, KvColour* outColour) {
    KvSwatchHandle swatch = nullptr;
    if (sSwatch->getSwatchAt(nullptr, position, &swatch) != kResultOk || swatch == nullptr) return false;
    KvColour colour{};
    if (sSwatch->getSwatchColour(swatch, &colour) != kResultOk) return false;
    *outColour = colour;
    return true;
}
