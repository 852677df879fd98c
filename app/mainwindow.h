#pragma once

#include "app/mainformlayout.h"
#include "app/mainmenu.h"
#include "reading/readingcontext.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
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
}

namespace output {
class OutputCommands;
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

    // Applies the display settings to the page and note boxes and composes
    // the page again.
    void ApplyDisplaySettings();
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
    void mnuHelp_Click(int index);

    // The splitter's mouse events; y in twips within the bar.
    void cmdBar_MouseMove(Qt::MouseButtons buttons, int y);
    void cmdBar_MouseUp(Qt::MouseButton button);

    // The page scroll bar's events.
    void hsbMain_Scroll();
    void hsbMain_Change();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    reading::ReadingContext readingContext();
    void buildControls();
    void LoadDataBase();
    void MainFormResize();
    void placeControls();
    void onMenu(MainMenu::Array array, int index);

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
    annotations::NoteBox* m_noteBox; // owned by the note box widget
    std::unique_ptr<output::OutputCommands> m_output;

    int m_hsbValueAtPress = 0;
    bool m_unloaded = false;
};
