// SPDX-License-Identifier: GPL-3.0-or-later
#include "readableselection.h"

#include <QApplication>
#include <QEvent>

#include <cmath>

namespace platform {
namespace {

// Repairs the application palette where selected text stands too close in brightness to its
// highlight. keepSelectionReadable() installs one application-wide event filter and runs the
// repair at once; later palette changes reach the same repair through the filter. The repair
// passes the current palette through withReadableSelection() and sets the result only if it
// differs, which keeps the filter from triggering itself endlessly.
double luminance(const QColor& color)
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

QColor readableGround(const QColor& ground, const QColor& text)
{
    if (contrastRatio(ground, text) >= ReadableContrast)
        return ground;
    // Towards black or white, whichever stands further from the text; one
    // of them always stands far enough.
    const bool darker = contrastRatio(Qt::black, text) >= contrastRatio(Qt::white, text);
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 0;
    ground.getHslF(&hue, &saturation, &lightness, &alpha);
    QColor moved = ground;
    // Each step is measured from the original lightness, so the loop stops at the first one
    // percent step that suffices, and step 100 is full black or white. Going darker from 0.6, step
    // 10 gives 0.6 * 90 / 100 = 0.54.
    for (int step = 1; step <= 100 && contrastRatio(moved, text) < ReadableContrast; ++step) {
        const float l = darker ? lightness * float(100 - step) / 100
                               : lightness + (1 - lightness) * float(step) / 100;
        moved = QColor::fromHslF(hue, saturation, l, alpha);
    }
    return moved;
}

class SelectionKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Setting the readable palette comes back here once, and then
        // changes nothing.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
            makeReadable();
        return false;
    }

public:
    static void makeReadable()
    {
        const QPalette palette = QApplication::palette();
        const QPalette readable = withReadableSelection(palette);
        if (readable != palette)
            QApplication::setPalette(readable);
    }
};

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette withReadableSelection(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight,
                         readableGround(palette.color(group, QPalette::Highlight),
                                        palette.color(group, QPalette::HighlightedText)));
    return palette;
}

void keepSelectionReadable()
{
    // The static runs its initialiser once, so repeated calls add no second filter. qApp must
    // exist by then, as it owns the keeper.
    static SelectionKeeper* const keeper = [] {
        auto* created = new SelectionKeeper(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    Q_UNUSED(keeper);
    SelectionKeeper::makeReadable();
}

} // namespace platform
