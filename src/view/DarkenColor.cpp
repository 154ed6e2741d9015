#include "view/DarkenColor.h"

#include <algorithm>

namespace quorvia {

RgbColor DarkenColor(RgbColor color, int percent) {
    percent = std::clamp(percent, 0, 100);
    auto darken = [percent](std::uint8_t c) { return std::uint8_t(c - (c * percent + 50) / 100); };
    return {darken(color.red), darken(color.green), darken(color.blue)};
}

bool IsDarkColor(RgbColor color) {
    // Luma of the sRGB components, as the eye weighs them.
    return color.red * 299 + color.green * 587 + color.blue * 114 < 128 * 1000;
}

RgbColor ShadeColor(RgbColor base, int percent) {
    if (!IsDarkColor(base))
        return DarkenColor(base, percent);
    // Twice the share: a dark base needs a larger step for the eye to see it.
    percent = std::clamp(percent * 2, 0, 100);
    auto lighten = [percent](std::uint8_t c) {
        return std::uint8_t(c + ((255 - c) * percent + 50) / 100);
    };
    return {lighten(base.red), lighten(base.green), lighten(base.blue)};
}

} // namespace quorvia
