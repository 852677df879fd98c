// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/bookfinder.h"
#include "app/mainformlayout.h"
#include "app/mainmenu.h"
#include "reading/readingcontext.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class SplitterBar;
struct Session;

namespace platform {
class TextBox;
}

namespace reading {
class DataControl;
class PageComposer;
class PageNavigator;
class SectionList;
} // namespace reading

namespace annotations {
class NoteBox;
class NotesCommands;
class NotesKeeper;
class NotesInStepKeeper;
class ReplacedNotesKeeper;
struct BookmarkContext;
} // namespace annotations

namespace output {
class OutputCommands;
}

namespace search {
class QueryMode;
}

// The reading window: the page text with the note box below it, the tools
// along the bottom and the menu bar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Session& session);
    ~MainWindow() override;

    // The window's load steps. False when no book was found: the reader has
    // been told and the program must end.
    bool Form_Load();
    // Opens the record set on the book and composes the first page. False
    // when the book cannot be opened: the reader has been told why.
    bool openBook();

    // What closing the window saves, for a session manager that asks before
    // a logout: the pending note is stored, the settings are saved and the
    // notes backed up.
    void commitData();
    // The same from what is held outside the widgets, for the process's last
    // moments when the display is gone; tells no one.
    void storeWhatIsHeld();
    // Closes the window for a termination signal: as closing it does, but a
    // note the book will not take goes to the recovery file without asking
    // (a question nobody may be there to answer), and a question already up
    // is put away.
    void closeForSignal();

    // Applies the display settings to the page and note boxes and composes
    // the page again.
    void ApplyDisplaySettings();
    // Rebuilds the BookMark menu's entries from the bookmark slots.
    void CreateMenu();
    // The resize handling: keeps the window at least 1000 twips each way and
    // lays it out, unless it is minimised.
    void resizeHandling();

    const MainFormLayout& layoutTwips() const { return m_layout; }
    MainMenu& menu() { return *m_menu; }
    reading::DataControl& datMain() { return *m_datMain; }
    platform::TextBox& txtMain() { return *m_txtMain; }
    platform::TextBox& txtNote() { return *m_txtNote; }

    // Menu handlers, one per menu, receiving the item's index.
    void mnuFile_Click(int index);
    void mnuEdit_Click(int index);
    void mnuView_Click(int index);
    void mnuPara_Click(int index);
    void mnuFont_Click(int index);
    void mnuTools_Click(int index);
    void mnuBookMark_Click(int index);
    void mnuHelp_Click(int index);

    // The splitter's mouse events; y in twips within the bar.
    void cmdBar_MouseMove(Qt::MouseButtons buttons, int y);
    void cmdBar_MouseUp(Qt::MouseButton button);
    // The bar moved by the keyboard, in steps down (positive) or up.
    void cmdBar_Step(int steps);

    // The page scroll bar's events.
    void hsbMain_Scroll();
    void hsbMain_Change();

    // "&Query" (0) and "&UnQuery" (1); "&Headers".
    void cmdQuery_Click(int index);
    void cmdGoTo_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    reading::ReadingContext readingContext();
    annotations::BookmarkContext bookmarkContext();
    void buildControls();
    void leaveMenuKeysToTheMenus();
    void LoadDataBase();
    void tellOfDamageOnceRead();
    void checkpointBook();
    void MainFormResize();
    void placeControls();
    void onMenu(MainMenu::Array array, int index);
    // Saves the settings, telling the reader when they could not be written.
    void saveSettings();

    Session& m_session;
    MainFormLayout m_layout;
    MainMenu* m_menu;

    QWidget* m_client;
    QWidget* m_famHidden;
    platform::TextBox* m_txtMain;
    SplitterBar* m_cmdBar;
    platform::TextBox* m_txtNote;
    QGroupBox* m_famTextToLookFor;
    QLineEdit* m_txtFind;
    std::array<QRadioButton*, 2> m_optFind{};
    std::array<QPushButton*, 4> m_cmdFind{};
    QGroupBox* m_famMove;
    reading::DataControl* m_datMain;
    QScrollBar* m_hsbMain;
    QGroupBox* m_famQuery;
    QGroupBox* m_famGoTo;
    QComboBox* m_cmbGoto;
    QPushButton* m_cmdLocate;

    std::unique_ptr<reading::PageComposer> m_composer;
    std::unique_ptr<reading::PageNavigator> m_navigator;
    std::unique_ptr<reading::SectionList> m_sectionList;
    std::unique_ptr<search::QueryMode> m_queryMode;
    annotations::NoteBox* m_noteBox; // owned by the note box widget
    std::unique_ptr<output::OutputCommands> m_output;
    std::unique_ptr<annotations::NotesCommands> m_notes;
    std::unique_ptr<annotations::NotesKeeper> m_notesKeeper;
    std::unique_ptr<annotations::ReplacedNotesKeeper> m_replacedNotes;
    // After the keeper of replaced notes, which it asks when the folder is away.
    std::unique_ptr<annotations::NotesInStepKeeper> m_notesInStep;

    ReaderBook m_readerBook;
    int m_hsbValueAtPress = 0;
    bool m_unloaded = false;
    bool m_closingForSignal = false;
    bool m_closeRunning = false; // inside closeEvent, perhaps waiting on a message
};
