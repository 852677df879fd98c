// SPDX-License-Identifier: GPL-3.0-or-later
#include "datacontrol.h"

#include "platform/desktop/accessiblename.h"
#include "platform/desktop/twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace reading {
namespace {

// A record button draws its arrow, and the end bar of the first and last
// buttons, with the style's own primitives, so that it never depends on a
// font having arrow glyphs.
class RecordButton : public QToolButton {
public:
    enum class Kind { First, Previous, Next, Last };

    RecordButton(QWidget* parent, const QString& name, Kind kind, const QString& caption)
        : QToolButton(parent)
        , m_kind(kind)
    {
        setObjectName(name);
        setToolTip(caption);
        setAccessibleName(caption);
        setAutoRaise(false);
        // Reached by Tab, pressed by Space or Enter.
        setFocusPolicy(Qt::StrongFocus);
        // The width is fixed while the height may grow, so the row layout stretches each button to
        // the full height of the bar.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(platform::twipsToPixelsX(ButtonWidthTwips));
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // At 1440 twips to the inch, 270 twips come to 18 pixels on a 96 dpi screen.
    static constexpr int ButtonWidthTwips = 270;

    Kind m_kind;
};

void RecordButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton button;
    initStyleOption(&button);
    // The button itself goes down first, because the arrow and bar are painted over its face.
    painter.drawComplexControl(QStyle::CC_ToolButton, button);

    const bool pointsLeft = m_kind == Kind::First || m_kind == Kind::Previous;
    const bool hasBar = m_kind == Kind::First || m_kind == Kind::Last;
    // The arrow's square leaves two pixels on each side of the shorter dimension, but is never
    // under 4 pixels. A button of 18 by 25 gives a side of 14, placed at x 2, y 5.
    const int side = qMax(4, qMin(width(), height()) - 4);
    QStyleOption indicator;
    indicator.initFrom(this);
    // Centred exactly, so that the buttons of either end mirror each other.
    indicator.rect = QRect((width() - side) / 2, (height() - side) / 2, side, side);
    // A pressed button moves its arrow by the style's own shift. The bar follows, since its place
    // is worked out from the same rectangle.
    if (button.state & QStyle::State_Sunken)
        indicator.rect.translate(
            style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &button, this),
            style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &button, this));
    // The end bar stands at the arrow's point, as at the end of a run of
    // records, in the colour the style gives its arrows.
    const int barWidth = qMax(2, side / 6);
    const int barHeight = qMax(4, side / 2);
    // The arrow gives way towards the inner side by the width of the bar, which keeps the pair
    // centred.
    if (hasBar)
        indicator.rect.translate(pointsLeft ? barWidth : -barWidth, 0);
    painter.drawPrimitive(
        pointsLeft ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight, indicator);
    if (hasBar) {
        const QRect& arrow = indicator.rect;
        // The point is taken to lie a quarter of the side in from the square's edge. With width
        // 18, side 14 and bar width 2, the left bar covers x 5 to 6 and the right bar x 11 to 12,
        // which are mirror images.
        const int x =
            pointsLeft ? arrow.left() + side / 4 - barWidth : arrow.left() + side - side / 4;
        QColor ink = indicator.palette.windowText().color();
        ink.setAlpha(160);
        painter.fillRect(QRect(x, arrow.top() + (side - barHeight) / 2, barWidth, barHeight), ink);
    }
}

} // namespace

DataControl::DataControl(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("datMain"));
    setFrameShape(QFrame::StyledPanel);
    auto* caption = new QLabel(tr("Click to move around"), this);
    caption->setObjectName(QStringLiteral("datMainCaption"));
    caption->setAlignment(Qt::AlignCenter);
    platform::setAccessibleRole(this, QAccessible::ToolBar);
    platform::setAccessibleCaption(this, caption->text());

    using Kind = RecordButton::Kind;
    auto* first =
        new RecordButton(this, QStringLiteral("cmdFirstRecord"), Kind::First, tr("First record"));
    auto* previous = new RecordButton(this, QStringLiteral("cmdPreviousRecord"), Kind::Previous,
                                      tr("Previous record"));
    auto* next =
        new RecordButton(this, QStringLiteral("cmdNextRecord"), Kind::Next, tr("Next record"));
    auto* last =
        new RecordButton(this, QStringLiteral("cmdLastRecord"), Kind::Last, tr("Last record"));
    // Clicks run the same public methods that other code calls, so both get the same handling at
    // the ends and before a book is open.
    connect(first, &QToolButton::clicked, this, &DataControl::moveFirst);
    connect(previous, &QToolButton::clicked, this, &DataControl::movePrevious);
    connect(next, &QToolButton::clicked, this, &DataControl::moveNext);
    connect(last, &QToolButton::clicked, this, &DataControl::moveLast);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(first);
    row->addWidget(previous);
    // Only the caption has a stretch factor, so it takes the spare width and holds the button
    // pairs at the two ends.
    row->addWidget(caption, 1);
    row->addWidget(next);
    row->addWidget(last);
}

DataControl::~DataControl() = default;

bool DataControl::open(platform::BookOpenError* error)
{
    // The result is held locally until it is known to be good: a failed open returns before
    // m_recordset is touched, and a record set opened earlier stays in use.
    auto database = platform::BookDatabase::open(m_databaseName, error);
    if (!database)
        return false;
    open(std::move(database));
    return true;
}

void DataControl::open(std::shared_ptr<platform::BookDatabase> database)
{
    // Any earlier record set is destroyed here, so a pointer taken from Recordset() must be
    // fetched again after each successful open.
    m_recordset = std::make_unique<platform::RecordSet>(std::move(database));
}

void DataControl::moveFirst()
{
    if (m_recordset)
        m_recordset->moveFirst();
}

void DataControl::movePrevious()
{
    if (!m_recordset)
        return;
    m_recordset->movePrevious();
    // A step back from the first record lands before it, and this returns to that record. With
    // bof() and eof() both true the position is left alone.
    if (m_recordset->bof() && !m_recordset->eof())
        m_recordset->moveFirst();
}

void DataControl::moveNext()
{
    if (!m_recordset)
        return;
    m_recordset->moveNext();
    // The mirror of movePrevious(): a step past the last record is taken back to it, unless both
    // ends are reported at once.
    if (m_recordset->eof() && !m_recordset->bof())
        m_recordset->moveLast();
}

void DataControl::moveLast()
{
    if (m_recordset)
        m_recordset->moveLast();
}

} // namespace reading
