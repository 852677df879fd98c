#include "datacontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace reading {
namespace {

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& glyph,
                        const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(glyph) + 8);
    return button;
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

    auto* first = makeButton(this, QStringLiteral("cmdFirstRecord"), QStringLiteral("|◀"),
                             tr("First section"));
    auto* previous = makeButton(this, QStringLiteral("cmdPreviousRecord"), QStringLiteral("◀"),
                                tr("Previous section"));
    auto* next =
        makeButton(this, QStringLiteral("cmdNextRecord"), QStringLiteral("▶"), tr("Next section"));
    auto* last =
        makeButton(this, QStringLiteral("cmdLastRecord"), QStringLiteral("▶|"), tr("Last section"));
    connect(first, &QToolButton::clicked, this, &DataControl::moveFirst);
    connect(previous, &QToolButton::clicked, this, &DataControl::movePrevious);
    connect(next, &QToolButton::clicked, this, &DataControl::moveNext);
    connect(last, &QToolButton::clicked, this, &DataControl::moveLast);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(first);
    row->addWidget(previous);
    row->addWidget(caption, 1);
    row->addWidget(next);
    row->addWidget(last);
}

DataControl::~DataControl() = default;

bool DataControl::open(platform::BookOpenError* error)
{
    auto database = platform::BookDatabase::open(m_databaseName, error);
    if (!database)
        return false;
    open(std::move(database));
    return true;
}

void DataControl::open(std::shared_ptr<platform::BookDatabase> database)
{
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
    if (m_recordset->bof() && !m_recordset->eof())
        m_recordset->moveFirst();
}

void DataControl::moveNext()
{
    if (!m_recordset)
        return;
    m_recordset->moveNext();
    if (m_recordset->eof() && !m_recordset->bof())
        m_recordset->moveLast();
}

void DataControl::moveLast()
{
    if (m_recordset)
        m_recordset->moveLast();
}

} // namespace reading
