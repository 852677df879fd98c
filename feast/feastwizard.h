// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "feast/feastcontext.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class RecordSet;
class TextBox;
} // namespace platform

namespace feast {

class FeastSelectWindow;

// The feast preparation wizard: five steps, one frame each, from the
// community's name through the feast, the number of writings and a theme to
// the output of the readings the reader picked.
class FeastWizard : public QDialog {
    Q_OBJECT
public:
    // Loads the wizard on the context's book, at step 1.
    explicit FeastWizard(FeastContext context);
    ~FeastWizard() override;

    static constexpr int StepCount = 5;
    static constexpr QSize SizeTwips{4365, 2310};

    static inline const QString NoThemeMessage =
        QStringLiteral("Please enter a concept or theme for this Feast.");
    // Followed by CR LF CR LF, the file's path and SavedMessageEnd.
    static inline const QString SavedMessage = QStringLiteral(
        "Done. Now exit this program and go to your copy of Microsoft Word, or Lotus Word Pro, "
        "or WordPerfect etc. and load the file: ");
    static inline const QString SavedMessageEnd = QStringLiteral(" to edit it.");
    // Followed by CR LF CR LF and the reason.
    static inline const QString PrintFailedMessage =
        QStringLiteral("The readings could not be printed.");

    int StepNumber() const { return m_StepNumber; }
    // The readings of the last confirmed selection, in list order.
    const QStringList& FeastWritings() const { return m_FeastWritings; }
    // The wizard's own cursor over the book.
    platform::RecordSet& datFeast() { return *m_datFeast; }
    // The selection window while it is open.
    FeastSelectWindow* selectWindow() const;

    void cmdNext_Click(int index);
    void cmdPrevious_Click(int index);
    void cmdcancel_Click();
    // 0 "&Print", 1 "&Save to Disk".
    void cmdOutput_Click(int index);

protected:
    // The wizard has no cancel button: Esc does nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    QGroupBox* buildFrame(int step, const QString& caption, const QString& instruction);
    QPushButton* buildButton(QGroupBox* frame, const QString& name, const QString& caption,
                             const QPoint& placeTwips);
    void goToStep(int step);
    void SetStep();
    void leaveTopic();
    void selectionClosed();
    void printWritings();
    // Saves the readings as the feast document in a file the reader names;
    // true when it was written.
    bool savetofile();

    FeastContext m_context;
    int m_StepNumber = 1;
    std::unique_ptr<platform::RecordSet> m_datFeast;
    QStringList m_FeastWritings;
    QPointer<FeastSelectWindow> m_select;
    // The print dialog offers the copies last chosen in it.
    int m_copies = 1;

    QLabel* m_lblStep;
    QLabel* m_lblStepNumber;
    std::array<QGroupBox*, StepCount> m_famFeast{};
    std::array<QWidget*, StepCount> m_stepFocus{}; // what takes the focus on each step
    platform::TextBox* m_txtCommunityName = nullptr;
    QComboBox* m_cmbFeastname = nullptr;
    QComboBox* m_cmbNumber = nullptr;
    QLineEdit* m_txtConcept = nullptr;
};

// Tools > "&Feast Preparation Wizard...": shows the wizard of the context's
// window, loading it when none is open, and brings it to the front.
FeastWizard* showFeastWizard(FeastContext context);

} // namespace feast
