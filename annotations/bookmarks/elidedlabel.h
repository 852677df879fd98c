// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace annotations {

// A one-line label that keeps its whole text but shows it cut short with an
// ellipsis when it is wider than the label; the whole text is its tool tip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace annotations
