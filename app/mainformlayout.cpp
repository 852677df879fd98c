// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainformlayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Gap around the pane and the bottom row, and the text box's margins.
constexpr int Margin = 50;
// The splitter keeps the note box and the text above it this high.
constexpr int SplitterRoom = 500;

// A negative width or height is refused, as the window system refuses it,
// and the property keeps its value.
void assignExtent(int& property, int value)
{
    if (value >= 0)
        property = value;
}

// Whole twips, halves rounded to even; a figure beyond the 16-bit field
// saturates rather than overflowing it.
qint16 toNoteHeight(double twips)
{
    const double clamped = std::clamp(twips, double(std::numeric_limits<qint16>::min()),
                                      double(std::numeric_limits<qint16>::max()));
    return static_cast<qint16>(std::lrint(clamped));
}

} // namespace

TwipRect bottomFrameRect(const BottomFrameDesign& design, int top)
{
    return {design.left, top, design.width, design.height};
}

MainFormLayout MainFormResize(const MainFormLayout& current, int scaleWidth, int scaleHeight,
                              bool viewNote, int noteHeight)
{
    constexpr int scaleLeft = 0;
    constexpr int scaleTop = 0;
    const int FH = MainFormLayout::FH;
    MainFormLayout layout = current;

    layout.famTextToLookForTop = scaleHeight - FH - Margin;
    layout.famMoveTop = layout.famTextToLookForTop;
    layout.famHidden.left = scaleLeft;
    layout.famHidden.top = scaleTop;
    assignExtent(layout.famHidden.width, scaleWidth);
    assignExtent(layout.famHidden.height, scaleHeight - FH - 2 * Margin);
    layout.famQueryTop = layout.famMoveTop;
    layout.famGoToTop = layout.famMoveTop;

    TwipRect& text = layout.txtMain;
    TwipRect& note = layout.txtNote;
    TwipRect& bar = layout.cmdBar;
    text.left = Margin;
    assignExtent(text.width, layout.famHidden.width - 2 * Margin);
    text.top = 3 * Margin;
    // The pane keeps one and a half times the text's top margin free.
    const int verticalMargins = text.top * 3 / 2;

    assignExtent(note.height, noteHeight);
    if (viewNote) {
        assignExtent(text.height,
                     layout.famHidden.height - verticalMargins - note.height - bar.height);
        note.left = text.left;
        assignExtent(note.width, text.width);
        note.top = text.top + text.height + bar.height;
        bar.left = text.left;
        assignExtent(bar.width, text.width);
        bar.top = note.top - bar.height;
    } else {
        assignExtent(text.height, layout.famHidden.height - verticalMargins);
        // Moved out of sight rather than hidden; the rest of their geometry
        // stays for when the pane is shown again.
        note.left = MainFormLayout::outOfSightLeft;
        bar.left = MainFormLayout::outOfSightLeft;
    }
    return layout;
}

qint16 noteHeightWhileDragging(int famHiddenHeight, int txtMainTop, double cmdBarTop)
{
    return toNoteHeight(famHiddenHeight - txtMainTop - cmdBarTop);
}

qint16 noteHeightOnRelease(qint16 noteHeight, int famHiddenHeight)
{
    int height = std::max<int>(noteHeight, SplitterRoom);
    height = std::min(height, famHiddenHeight - SplitterRoom);
    return toNoteHeight(height);
}
