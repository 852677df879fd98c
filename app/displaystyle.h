#pragma once

class QWidget;
struct DisplaySettings;

// Gives a text box the display settings' font and colours, in the order the
// settings list them: bold, size, face, italic, text colour, background.
void applyDisplayStyle(QWidget& box, const DisplaySettings& display);
