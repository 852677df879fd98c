#pragma once

#include "commondialogs.h"

#include <QImage>

namespace platform {

// Prints one page image per call on the chosen printer.
class Printer {
public:
    virtual ~Printer() = default;
    // Prints `page` at its own physical size (its dots per metre; an image
    // made in this program carries the screen's logical DPI), shrunk to fit
    // the printable area when it is larger, from the area's top left corner,
    // `choice.copies` times. False with `error` set when the page
    // could not be printed.
    virtual bool printPage(const QImage& page, const PrintChoice& choice, QString* error) = 0;
};

} // namespace platform
