// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace platform {
class Platform;
class RecordSet;
} // namespace platform

namespace feast {

// The selection window: lists the sections the theme query found, one line
// each, for the reader to tick the writings of the feast. "&Ok" turns the
// ticked lines, top to bottom, into readings; "&Cancel", Esc and the close
// box empty the readings. Either way the window closes and emits finished().
class FeastSelectWindow : public QDialog {
    Q_OBJECT
public:
    // The heading of the readings as the wizard shows it at that moment.
    using Heading = std::function<QString()>;

    // Lists the records of `datFeast` from its first on. Each reading starts
    // with the heading asked for when "&Ok" is pressed and goes into
    // `FeastWritings`.
    FeastSelectWindow(platform::Platform& platform, platform::RecordSet& datFeast,
                      Heading heading, QStringList& FeastWritings, QWidget* parent);

    // Button indices of the control array cmdFeastSelect.
    enum Button { Cancel = 0, Ok = 1 };

    static constexpr int MostLines = 500;
    static constexpr QSize SizeTwips{7800, 5010};

    static inline const QString NothingTickedMessage =
        QStringLiteral("Please select at least one item please.");
    static inline const QString FullListCaption = QStringLiteral("Only 500 headers can be shown");

    void cmdFeastSelect_Click(int index);

    // Cancel, whether by the button, Esc or the close box.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupFeastSelect();

    platform::Platform& m_platform;
    platform::RecordSet& m_datFeast;
    Heading m_heading;
    QStringList& m_FeastWritings;
    // The ID of the record on each list line.
    std::array<qint64, MostLines + 1> m_WritingIDs{};

    QGroupBox* m_famFeast;
    QListWidget* m_lstFeast;
    std::array<QPushButton*, 2> m_cmdFeastSelect;
};

} // namespace feast
