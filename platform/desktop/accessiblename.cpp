#include "accessiblename.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace platform {

QString readableCaption(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

void setAccessibleCaption(QWidget* control, const QString& caption)
{
    const QString name = readableCaption(caption);
    control->setAccessibleName(name);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->view()->setAccessibleName(name);
        if (combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        area->verticalScrollBar()->setAccessibleName(name);
        area->horizontalScrollBar()->setAccessibleName(name);
    }
}

void nameAfterFrame(QWidget* input)
{
    for (QWidget* w = input->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QGroupBox*>(w)) {
            setAccessibleCaption(input, frame->title());
            return;
        }
    }
}

void nameAfterLabel(QLabel* label, QWidget* input)
{
    label->setBuddy(input);
    setAccessibleCaption(input, label->text());
}

} // namespace platform
