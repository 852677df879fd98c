#pragma once

class QWidget;

namespace platform {
class Desktop;
}

// Places a window in the middle of the screen, its size unchanged.
void CenterForm(QWidget* window, const platform::Desktop& desktop);
