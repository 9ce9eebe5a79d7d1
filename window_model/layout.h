// The window's layout at 96 dpi, the same in both windows: the client area it opens with, the
// parts that keep their size, and the fixed places of the left panel's labels, the template box,
// the song check box and the buttons. Each window scales it to its screen and lays it out with
// its own toolkit.
#pragma once

namespace window_model::layout {

// A place in its parent, in pixels at 96 dpi. A label is at least this large, and as large as
// its text needs.
struct Place {
    int x, y, width, height;
};

inline constexpr int kClientWidth = 418;
inline constexpr int kClientHeight = 231;
inline constexpr int kLeftPanelWidth = 113;
inline constexpr int kBottomBarHeight = 29;
inline constexpr int kBottomBarBorder = 2;
inline constexpr int kButtonPanelWidth = 153;
// A line of text, a list row, and the font's character height.
inline constexpr int kLineHeight = 12;
inline constexpr int kFontPixels = 12;

// In the left panel. The preview heading stands at its foot, as wide as it, one line high.
inline constexpr Place kHeading{4, 4, 102, kLineHeight};
inline constexpr Place kLegendArtist{0, 20, 81, kLineHeight};
inline constexpr Place kLegendGenre{0, 36, 51, kLineHeight};
inline constexpr Place kLegendTitle{0, 52, 32, kLineHeight};
inline constexpr Place kLegendLevel{0, 68, 80, kLineHeight};
inline constexpr Place kLegendStars{0, 84, 68, kLineHeight};
inline constexpr Place kFormat{0, 104, 24, kLineHeight};
inline constexpr Place kTemplateEdit{0, 120, 105, 20};
inline constexpr Place kVersion{4, 152, 84, kLineHeight};
inline constexpr Place kWebAddress{4, 164, 79, kLineHeight};
// Between the web address and the preview heading, as high as the box it checks so that it ends
// above the heading.
inline constexpr Place kSongCheckBox{2, 176, kLeftPanelWidth - 2, 13};

// In the button panel at the right end of the bottom bar.
inline constexpr Place kClearButton{4, 0, 73, 25};
inline constexpr Place kStartButton{80, 0, 73, 25};

}  // namespace window_model::layout
