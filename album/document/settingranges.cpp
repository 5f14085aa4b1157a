#include "album/document/settingranges.h"

#include <algorithm>
#include <array>

namespace document {

namespace {

// A rendered photo larger than 10000 pixels a side, or scaled beyond ten
// times, has no place on a web page and would cost gigabytes to make.
constexpr NumberRange ThumbSize{1, 1000};
constexpr NumberRange Spacing{0, 500};
constexpr NumberRange PhotoSize{1, 10000};

// clang-format off
constexpr std::array rules = {
    NumberRule{"edThumbWidth", "Thumb Width", ThumbSize, 80},
    NumberRule{"edThumbHeight", "Thumb Height", ThumbSize, 80},
    NumberRule{"edSpacingCols", "Spacing Between Columns", Spacing, 15},
    NumberRule{"edSpacingRows", "Spacing Between Rows", Spacing, 15},
    NumberRule{"edLabelHeight", "Thumbnail Label Height", {0, 200}, 15},
    NumberRule{"edThumbsPerRow", "Thumbnails Per Row", {1, 100}, 2, true},
    NumberRule{"edRowsPerPage", "Number Rows", {1, 100}, 2, true},
    NumberRule{"edRemotePhotoWidth", "Max Photo Width", PhotoSize, 600},
    NumberRule{"edRemotePhotoHeight", "Max Photo Height", PhotoSize, 400},
    NumberRule{"edPhotoResizePercentage", "Photo Scale Percentage", {1, 1000}, 100},
    NumberRule{"edCompression", "Compression", {0, 100}, 90},
};
// clang-format on

} // namespace

int NumberRule::held(int value) const
{
    if (range.holds(value))
        return value;
    return outsideGivesFallback ? fallback : std::clamp(value, range.low, range.high);
}

const NumberRule *NumberRuleOf(const QString &control)
{
    for (const NumberRule &rule : rules) {
        if (control == QLatin1String(rule.control))
            return &rule;
    }
    return nullptr;
}

} // namespace document
