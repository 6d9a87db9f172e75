// " Reset" and the seven presets of the preset list.
#include "colour_params.h"

namespace {

// Reset is the common values plus "Symbolize" off and "Preview" on; Tumble writes the common
// values alone, so it leaves those two as the user set them.
void writeResetValues(ColourParams& p) {
    WriteColourCommonValues(p);
    p.symbolize = 0;
    p.preview = 1;
}

// Channels 1 to 3 at -100 %; channel 4 keeps its value.
void subtractFromFirstThreeChannels(ColourParams& p) {
    // Channel 4 keeps the 10 that the Reset values gave it, so presets 3 and 7 end with channels
    // -100, -100, -100, 10.
    for (int i = 0; i < 3; ++i) p.channel[i] = -100.0f;
}

// Each preset changes only one to three fields on top of Reset; for example, preset 2 keeps every
// channel at 10 and narrows the range to 61 to 191.
void applyPresetChanges(ColourParams& p, int32_t index) {
    switch (index) {
    case 1: p.randomOpacity = 1; break;
    case 2:
        p.rangeLow = 61.0f;
        p.rangeHigh = 191.0f;
        break;
    case 3: subtractFromFirstThreeChannels(p); break;
    case 4: p.pathFactor = 99.6f; break;
    case 5: p.interpolate = 50.0f; break;
    case 6: p.colourOption = kColourOptionNegativeFill; break;
    case 7:
        p.randomWidth = 1;
        p.colourMode = kFirstStrokeMode;  // " Stroke + Random"
        subtractFromFirstThreeChannels(p);
        break;
    default: break;  // 0 " Reset", or an entry the list does not have
    }
}

}  // namespace

void WriteColourCommonValues(ColourParams& p) {
    for (float& channel : p.channel) channel = 10.0f;
    p.colourMode = 0;
    p.randomOpacity = 0;
    p.randomBlend = 0;
    p.randomStyle = 0;
    p.randomWidth = 0;
    p.randomApply = 0;
    p.interpolate = 100.0f;
    p.pathFactor = 100.0f;
    p.colourOption = kColourOptionNone;
    p.rangeLow = 0.0f;
    p.rangeHigh = 255.0f;
    p.previewDrawn = 0;
}

// Reset comes first so each preset starts from the same base, and choosing presets one after
// another never stacks their changes.
void ApplyColourPreset(ColourParams& record, int32_t index) {
    writeResetValues(record);
    record.presetIndex = index;
    applyPresetChanges(record, index);
}
