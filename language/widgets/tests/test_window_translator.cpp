/*
 * Tests translateWindow, the widget rules behind it and WindowTranslationFilter against one window
 * holding a control of each kind the translator handles. The fixture fills a temporary program
 * folder with settings and a language table, builds the engine and translates a fresh DoorWindow
 * in SetUp. The parameterised cases then each read one text and compare it with the expected
 * result. The table maps each English text to the same text plus "!", so a translated text is easy
 * to see. Texts left out of the table, and controls the rules skip, show what must stay as it is.
 * Separate tests check kept selections, fonts, the off state and translation on first show.
 */
#include "language/TTSLEngine.h"
#include "language/widgets/TranslatableWidgets.h"
#include "language/widgets/WindowTranslator.h"
#include "../../tests/LanguageFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

using namespace gv::lang;

namespace {

// Each is built from UTF-8 bytes, so the expected texts do not depend on the source file's
// encoding. The cases compare against these exact QStrings.
const QString Yes = QString::fromUtf8("\xE6\x98\xAF");           // 是
const QString No = QString::fromUtf8("\xE5\x90\xA6");            // 否
const QString BackDoor = QString::fromUtf8("\xE5\x90\x8E\xE9\x97\xA8");  // 后门

// Every English text of the window below, each translated to "<text>!"
// except the Chinese ones.
std::vector<LanguageRow> languageRows()
{
    // Some texts are left out on purpose: "Unknown day", "Unchanged line", "Tools", "Print" and
    // "T_CODE" have no row. A case that expects them unchanged therefore shows that the text was
    // looked up and not found.
    std::vector<LanguageRow> rows;
    // "Value", "Status" and "Oldest" do have rows. When they stay untranslated, that comes from
    // the tag-99 rule, the grid rule and the three-level menu limit, not from a missing row.
    // "Unchanged" has a row, but the memo line "Unchanged line" does not, so the memo case shows
    // that whole lines are matched.
    for (const char* s : {"Doors", "Close", "Close the window", "Door name", "Value", "Monday", "Tuesday",
                          "Mode", "Card only", "Card and PIN", "Beep on alarm", "Reader 1", "Reader 2", "&File",
                          "&Open", "Recent", "Older", "Oldest", "Copy", "Paste", "Print the list", "General",
                          "Advanced", "Name", "Door", "Status", "Unchanged", "Line one", "Line two",
                          "Offline", "Site", "Find"})
        rows.push_back({s, QString(s) + "!"});
    // Chinese targets check that non-Latin translations reach the controls intact.
    rows.push_back({"Yes", Yes});
    rows.push_back({"No", No});
    rows.push_back({"Back door", BackDoor});
    return rows;
}

// A window with one control of every kind the translator knows.
struct DoorWindow {
    // The window is held by value, so every control parented to it is destroyed with DoorWindow.
    // The pointer members below are non-owning handles for the cases.
    QMainWindow window;
    QPushButton* close = nullptr;
    QLabel* label = nullptr;
    QLabel* valueLabel = nullptr;  // tag 99
    QComboBox* combo = nullptr;
    QGroupBox* radioGroup = nullptr;
    QRadioButton* radio[2] = {};
    QCheckBox* check = nullptr;
    QListWidget* checkList = nullptr;
    QListWidget* list = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* popup = nullptr;
    QMenu* older = nullptr;
    QAction* levelFour = nullptr;
    QAction* toolAction = nullptr;
    QToolButton* speed = nullptr;
    QTabWidget* tabs = nullptr;
    QTableWidget* grid = nullptr;
    QTableWidget* headerlessGrid = nullptr;
    QTableView* dbGrid = nullptr;
    // Two rows and three columns. The third header, "T_CODE", has no row in the table, so it
    // checks that unknown captions stay.
    QStandardItemModel model{2, 3};
    Panel* panel = nullptr;
    StaticText* staticText = nullptr;
    QPlainTextEdit* memo = nullptr;

    DoorWindow()
    {
        window.setWindowTitle("Doors");
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        window.setCentralWidget(central);

        close = new QPushButton("Close", central);
        close->setToolTip("Close the window");
        label = new QLabel("Door name", central);
        // The same font goes to both labels. The font test can then show that the plain label
        // takes the new name but keeps size 17, while the tag-99 label keeps both name and size.
        QFont own("Courier", 17);
        label->setFont(own);
        valueLabel = new QLabel("Value", central);
        valueLabel->setFont(own);
        // Marks this label as a data caption, which is skipped entirely.
        valueLabel->setProperty(TagProperty, NoTranslationTag);

        combo = new QComboBox(central);
        combo->addItems({"Monday", "Tuesday", "Unknown day"});
        // A non-zero current index, so the tests can show that replacing the items keeps the
        // selection on "Tuesday!".
        combo->setCurrentIndex(1);

        radioGroup = new QGroupBox("Mode", central);
        auto* rl = new QVBoxLayout(radioGroup);
        radio[0] = new QRadioButton("Card only", radioGroup);
        radio[1] = new QRadioButton("Card and PIN", radioGroup);
        rl->addWidget(radio[0]);
        rl->addWidget(radio[1]);
        // The second button is checked, so the test can see that the check survives retitling the
        // group.
        radio[1]->setChecked(true);

        check = new QCheckBox("Beep on alarm", central);
        checkList = new QListWidget(central);
        for (const char* s : {"Reader 1", "Reader 2"}) {
            auto* item = new QListWidgetItem(s, checkList);
            // Making the items user-checkable puts this list under the checkable-list rule: font
            // name only, with check states kept.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        checkList->item(1)->setCheckState(Qt::Checked);
        list = new QListWidget(central);
        list->addItems({"Yes", "No"});

        // Menu depth runs like this: "&File" is level 1, "&Open" and "Recent" are level 2, "Older"
        // is level 3 and "Oldest" is level 4. "Oldest" has a row in the table, but it must stay
        // untranslated.
        fileMenu = window.menuBar()->addMenu("&File");
        fileMenu->addAction("&Open");
        QMenu* recent = fileMenu->addMenu("Recent");
        older = recent->addMenu("Older");
        levelFour = older->addAction("Oldest");
        // A menu parented to the window but not added to the menu bar. The PopupMenu case expects
        // its actions translated.
        popup = new QMenu(&window);
        popup->addAction("Copy");
        popup->addAction("Paste");

        // An action in a QToolBar gets only its tooltip translated. "speed" sits outside any
        // toolbar, so both its text and its tooltip are translated.
        QToolBar* toolbar = window.addToolBar("Tools");
        toolAction = toolbar->addAction("Print");
        toolAction->setToolTip("Print the list");
        speed = new QToolButton(central);
        speed->setText("Find");
        speed->setToolTip("Find");

        tabs = new QTabWidget(central);
        tabs->addTab(new QWidget, "General");
        tabs->addTab(new QWidget, "Advanced");

        // This grid has horizontal header items, so only those items and the tooltip change. Cell
        // (0,0) "Status" has a row in the table, yet it must stay.
        grid = new QTableWidget(2, 2, central);
        grid->setHorizontalHeaderItem(0, new QTableWidgetItem("Name"));
        grid->setHorizontalHeaderItem(1, new QTableWidgetItem("Door"));
        grid->setItem(0, 0, new QTableWidgetItem("Status"));
        grid->setToolTip("Site");
        // No header items here, so the first row's cells are translated instead. Row 1 holds the
        // same text and must stay unchanged.
        headerlessGrid = new QTableWidget(2, 1, central);
        headerlessGrid->setItem(0, 0, new QTableWidgetItem("Status"));
        headerlessGrid->setItem(1, 0, new QTableWidgetItem("Status"));

        dbGrid = new QTableView(central);
        // The QTableView rule goes through the model's header data. The assertions read it back
        // from the model, not from the view.
        model.setHorizontalHeaderLabels({"Name", "Door", "T_CODE"});
        dbGrid->setModel(&model);

        panel = new Panel("Offline", central);
        staticText = new StaticText("Back door", central);
        memo = new QPlainTextEdit("Line one\nLine two\nUnchanged line", central);

        for (QWidget* w : std::initializer_list<QWidget*>{close, label, valueLabel, combo, radioGroup, check, checkList,
                                                          list, speed, tabs, grid, headerlessGrid, dbGrid, panel,
                                                          staticText, memo})
            layout->addWidget(w);
    }
};

// The fixture runs a full translation pass before every TEST_F and every parameterised case. Each
// one therefore starts from a freshly built, already translated window.
class WindowTranslation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "1" switches translation on. The off test leaves this key out.
        folder.set("Main", "LMultiLanguage", "1");
        // These font settings produce the family and point-size checks in FontsFollowTheKindTable:
        // "DejaVu Serif" at 13 points.
        folder.set("Main", "LFont", "DejaVu Serif");
        folder.set("Main", "LFontSize", "13");
        folder.writeTable("LChinese", languageRows());
        engine = std::make_unique<TTSLEngine>(folder.path(), ProgramKind::Client);
        translateWindow(*engine, &w.window);
    }

    // Members are destroyed in reverse declaration order, so the window goes first, then the
    // engine, then the folder.
    test::ProgramFolder folder;
    std::unique_ptr<TTSLEngine> engine;
    DoorWindow w;
};

// name becomes the test-name suffix through the generator lambda passed to
// INSTANTIATE_TEST_SUITE_P. get reads one text from the translated window.
struct TextCase {
    const char* name;
    std::function<QString(DoorWindow&)> get;
    QString expected;
};

// Combines the fixture with the parameter interface, so each TextCase gets its own freshly
// translated DoorWindow.
class TranslatedTexts : public WindowTranslation, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TranslatedTexts, Translated)
{
    EXPECT_EQ(GetParam().get(w), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Controls, TranslatedTexts,
    ::testing::Values(
        TextCase{"Caption", [](DoorWindow& d) { return d.window.windowTitle(); }, "Doors!"},
        TextCase{"ButtonText", [](DoorWindow& d) { return d.close->text(); }, "Close!"},
        TextCase{"ButtonHint", [](DoorWindow& d) { return d.close->toolTip(); }, "Close the window!"},
        TextCase{"Label", [](DoorWindow& d) { return d.label->text(); }, "Door name!"},
        TextCase{"Tag99Label", [](DoorWindow& d) { return d.valueLabel->text(); }, "Value"},
        TextCase{"ComboItem0", [](DoorWindow& d) { return d.combo->itemText(0); }, "Monday!"},
        TextCase{"ComboUnknownItem", [](DoorWindow& d) { return d.combo->itemText(2); }, "Unknown day"},
        TextCase{"ComboCurrent", [](DoorWindow& d) { return d.combo->currentText(); }, "Tuesday!"},
        TextCase{"RadioGroupCaption", [](DoorWindow& d) { return d.radioGroup->title(); }, "Mode!"},
        TextCase{"RadioItem", [](DoorWindow& d) { return d.radio[1]->text(); }, "Card and PIN!"},
        TextCase{"CheckBox", [](DoorWindow& d) { return d.check->text(); }, "Beep on alarm!"},
        TextCase{"CheckListItem", [](DoorWindow& d) { return d.checkList->item(1)->text(); }, "Reader 2!"},
        TextCase{"ListItemChinese", [](DoorWindow& d) { return d.list->item(0)->text(); }, Yes},
        TextCase{"MenuLevel1", [](DoorWindow& d) { return d.fileMenu->title(); }, "&File!"},
        TextCase{"MenuLevel2", [](DoorWindow& d) { return d.fileMenu->actions().at(0)->text(); }, "&Open!"},
        TextCase{"MenuLevel3", [](DoorWindow& d) { return d.older->title(); },
                 "Older!"},
        TextCase{"MenuLevel4Untouched", [](DoorWindow& d) { return d.levelFour->text(); }, "Oldest"},
        TextCase{"PopupMenu", [](DoorWindow& d) { return d.popup->actions().at(1)->text(); }, "Paste!"},
        TextCase{"ToolBarHint", [](DoorWindow& d) { return d.toolAction->toolTip(); }, "Print the list!"},
        TextCase{"ToolBarCaptionUntouched", [](DoorWindow& d) { return d.toolAction->text(); }, "Print"},
        TextCase{"SpeedButton", [](DoorWindow& d) { return d.speed->text() + "|" + d.speed->toolTip(); },
                 "Find!|Find!"},
        TextCase{"Tab", [](DoorWindow& d) { return d.tabs->tabText(1); }, "Advanced!"},
        TextCase{"GridHeader", [](DoorWindow& d) { return d.grid->horizontalHeaderItem(1)->text(); }, "Door!"},
        TextCase{"GridCellsUnderHeaderUntouched", [](DoorWindow& d) { return d.grid->item(0, 0)->text(); }, "Status"},
        TextCase{"GridHint", [](DoorWindow& d) { return d.grid->toolTip(); }, "Site!"},
        TextCase{"HeaderlessGridFirstRow", [](DoorWindow& d) { return d.headerlessGrid->item(0, 0)->text(); },
                 "Status!"},
        TextCase{"HeaderlessGridSecondRow", [](DoorWindow& d) { return d.headerlessGrid->item(1, 0)->text(); },
                 "Status"},
        TextCase{"DbGridTitle", [](DoorWindow& d) { return d.model.headerData(1, Qt::Horizontal).toString(); },
                 "Door!"},
        TextCase{"DbGridColumnName", [](DoorWindow& d) { return d.model.headerData(2, Qt::Horizontal).toString(); },
                 "T_CODE"},
        TextCase{"Panel", [](DoorWindow& d) { return d.panel->caption(); }, "Offline!"},
        TextCase{"StaticTextChinese", [](DoorWindow& d) { return d.staticText->text(); }, BackDoor},
        TextCase{"MemoLines", [](DoorWindow& d) { return d.memo->toPlainText(); },
                 "Line one!\nLine two!\nUnchanged line"}),
    [](const auto& info) { return std::string(info.param.name); });

// Translation replaces item and button texts. These checks show that the combo index, the radio
// choice and the list check marks come through unchanged.
TEST_F(WindowTranslation, SelectionsAndCheckMarksKept)
{
    EXPECT_EQ(w.combo->currentIndex(), 1);
    EXPECT_TRUE(w.radio[1]->isChecked());
    EXPECT_FALSE(w.radio[0]->isChecked());
    EXPECT_EQ(w.checkList->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.checkList->item(1)->checkState(), Qt::Checked);
}

// A push button takes both name and size from the settings. A QLabel takes the name only. A tag-99
// control keeps its own font.
TEST_F(WindowTranslation, FontsFollowTheKindTable)
{
    EXPECT_EQ(w.window.font().family(), "DejaVu Serif");
    EXPECT_EQ(w.window.font().pointSize(), 13);
    EXPECT_EQ(w.close->font().family(), "DejaVu Serif");
    EXPECT_EQ(w.close->font().pointSize(), 13);
    // A label takes the font name but keeps its own size.
    EXPECT_EQ(w.label->font().family(), "DejaVu Serif");
    EXPECT_EQ(w.label->font().pointSize(), 17);
    // Tag 99 keeps its own font entirely.
    EXPECT_EQ(w.valueLabel->font().family(), "Courier");
    EXPECT_EQ(w.valueLabel->font().pointSize(), 17);
}

// With LMultiLanguage absent, translation is off. Passing a null window must also be harmless. The
// engine is expected not to have loaded the table at all.
TEST(WindowTranslationOff, NothingChangesWhileTranslationIsOff)
{
    test::ProgramFolder folder;
    folder.writeTable("LChinese", languageRows());
    TTSLEngine engine(folder.path(), ProgramKind::Client);  // LMultiLanguage absent: off
    DoorWindow w;
    translateWindow(engine, &w.window);
    translateWindow(engine, nullptr);
    EXPECT_EQ(w.window.windowTitle(), "Doors");
    EXPECT_EQ(w.close->text(), "Close");
    EXPECT_FALSE(engine.isLoaded());
}

// The filter is installed on qApp before the window is shown. The texts are checked straight after
// show() with no event loop running, so translation must happen during show itself. The filter is
// removed before the checks, so later windows are not affected.
TEST(WindowTranslationFilter, TranslatesEachWindowWhenFirstShown)
{
    test::ProgramFolder folder;
    folder.set("Main", "LMultiLanguage", "1");
    folder.writeTable("LChinese", languageRows());
    TTSLEngine engine(folder.path(), ProgramKind::Client);
    WindowTranslationFilter filter(engine);
    qApp->installEventFilter(&filter);
    DoorWindow w;
    EXPECT_EQ(w.close->text(), "Close");
    w.window.show();
    qApp->removeEventFilter(&filter);
    EXPECT_EQ(w.close->text(), "Close!");
    EXPECT_EQ(w.window.windowTitle(), "Doors!");
}

}  // namespace
