// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// A control's place and size in twips, in its container's coordinates.
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

// Left edge, width and height a bottom frame of frmMain is created with; the
// layout moves only its top.
struct BottomFrameDesign {
    int left;
    int width;
    int height;
};

// The twip geometry of the frmMain controls that take part in the layout.
struct MainFormLayout {
    static constexpr BottomFrameDesign famTextToLookForDesign{0, 3510, 1095};
    static constexpr BottomFrameDesign famMoveDesign{3570, 3045, 1095};
    static constexpr BottomFrameDesign famQueryDesign{6720, 1110, 1095};
    static constexpr BottomFrameDesign famGoToDesign{7920, 2295, 1095};
    // Height of the row of bottom frames, which the text pane leaves free.
    static constexpr int FH = famTextToLookForDesign.height;
    static constexpr int cmdBarDesignHeight = 195;
    // Where the note box and splitter go while the note pane is switched off.
    static constexpr int outOfSightLeft = -20000;

    TwipRect famHidden; // in the client area
    TwipRect txtMain;   // txtMain, cmdBar and txtNote lie inside famHidden
    TwipRect cmdBar{0, 0, 0, cmdBarDesignHeight};
    TwipRect txtNote;
    int famTextToLookForTop = 0;
    int famMoveTop = 0;
    int famQueryTop = 0;
    int famGoToTop = 0;

    friend bool operator==(const MainFormLayout&, const MainFormLayout&) = default;
};

// A bottom frame at its design place and size, with the given top.
TwipRect bottomFrameRect(const BottomFrameDesign& design, int top);

// Places the controls for a client area of scaleWidth x scaleHeight twips,
// starting from their present geometry. A width or height that would come
// out negative is not assigned: that property keeps its value in `current`
// and every later assignment still runs, reading it. Not for a minimised
// window, which the caller leaves alone.
MainFormLayout MainFormResize(const MainFormLayout& current, int scaleWidth, int scaleHeight,
                              bool viewNote, int noteHeight);

// NoteHeight while the splitter is dragged with its top at cmdBarTop: the
// room from the bar down to the bottom of famHidden less txtMain's top
// margin, rounded, held within the 16-bit range.
qint16 noteHeightWhileDragging(int famHiddenHeight, int txtMainTop, double cmdBarTop);
// NoteHeight once the left button is released: at least 500, then at most
// the pane height less 500 (which wins on a pane under 1000 twips).
qint16 noteHeightOnRelease(qint16 noteHeight, int famHiddenHeight);
