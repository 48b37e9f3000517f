#pragma once

#include "common/widgets/WindowContext.h"
#include "config/CardUsers.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gv {
class IClock;
}
namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::config {
class TTimeSetCache;
}

namespace gv::client {

class TGardovaDB;

// The names each pick field of the card editor offers.
struct CardPickLists {
    QStringList departments;
    QStringList jobTitles;
    QStringList accessLevels;
    QStringList floorLevels;
};

// "Add New Card" / "Edit this Card".
class CardEditorDialog : public QDialog {
    Q_OBJECT
public:
    CardEditorDialog(const config::CardInput& card, bool adding, bool cardNoEditable,
                     const std::array<QString, 4>& captions, const CardPickLists& lists, QWidget* parent = nullptr);
    config::CardInput input() const;
    // "Working Shift" asks this for a shift, given the current one; nothing
    // when the choice was cancelled.
    using PickShift = std::function<std::optional<QString>(const QString& current)>;
    void setShiftPicker(PickShift pick) { m_pickShift = std::move(pick); }

    QLineEdit* cardNoEdit() const { return m_cardNo; }
    QLineEdit* staffNameEdit() const { return m_staffName; }
    QComboBox* departmentBox() const { return m_department; }
    QComboBox* accessBox() const { return m_access; }
    QPushButton* enableButton() const { return m_enable; }
    QPushButton* shiftButton() const { return m_shift; }
    QDateEdit* endDateEdit() const { return m_end; }
    QLineEdit* miscEdit(int i) const { return m_misc[size_t(i)]; }
    // A picture file as "Load" takes it; "Reset" clears the picture.
    bool loadPhoto(const QString& fileName);
    void resetPhoto();

private:
    config::CardInput m_card;
    QLineEdit* m_cardNo;
    QLineEdit* m_staffCode;
    QLineEdit* m_staffName;
    QLineEdit* m_icNo;
    QLineEdit* m_vehicleNo;
    QComboBox* m_department;
    QComboBox* m_title;
    QPushButton* m_enable;
    QComboBox* m_access;
    QComboBox* m_floor;
    QPushButton* m_shift;
    PickShift m_pickShift;
    QComboBox* m_sex;
    QDateEdit* m_birth;
    QDateEdit* m_start;
    QDateEdit* m_end;
    std::array<QLineEdit*, 4> m_misc{};
    QLabel* m_photo;
};

// "Batch Add Card": "From" and "To".
class BatchAddDialog : public QDialog {
    Q_OBJECT
public:
    explicit BatchAddDialog(QWidget* parent = nullptr);
    QLineEdit* fromEdit() const { return m_from; }
    QLineEdit* toEdit() const { return m_to; }

private:
    QLineEdit* m_from;
    QLineEdit* m_to;
};

// "Find Card" and "Select Sort Order": a choice, and for Find a value.
class CardChoiceDialog : public QDialog {
    Q_OBJECT
public:
    CardChoiceDialog(const QString& caption, const std::vector<config::CardUserChoice>& choices, bool withValue,
                     QWidget* parent = nullptr);
    QComboBox* choiceBox() const { return m_choice; }
    QLineEdit* valueEdit() const { return m_value; }

private:
    QComboBox* m_choice;
    QLineEdit* m_value = nullptr;
};

// The photo panel that, with "Auto Hide" ticked, shrinks to a strip marked
// "<" while the mouse moves over the grid and opens when it moves over the panel.
class PhotoPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int OpenWidth = 118;
    static constexpr int StripWidth = 10;

    PhotoPanel(QWidget* grid, QWidget* parent = nullptr);
    QLabel* picture() const { return m_picture; }
    QCheckBox* autoHide() const { return m_autoHide; }
    bool isOpen() const { return m_open; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpen(bool open);

    QWidget* m_grid;
    QLabel* m_picture;
    QLabel* m_strip;
    QCheckBox* m_autoHide;
    bool m_open = true;
};

// "Card User": the card list (paged, so a large list opens at once) with
// the current card's particulars and photo beside it.
class CardUserWindow {
public:
    CardUserWindow(TGardovaDB& module, const ui::WindowContext& ui, const IClock& clock,
                   config::ICardUserNotices& notices, download::ISendData& send, QWidget* parent = nullptr);
    ~CardUserWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    config::TCardUsers& rules() { return m_rules; }
    QLabel* detail(const QString& caption) const;
    QLabel* photo() const { return m_photoPanel->picture(); }
    PhotoPanel* photoPanel() const { return m_photoPanel; }
    // Runs on Close when the card list should be reloaded (the card cache window).
    void setReloadCards(std::function<void()> reload) { m_reloadCards = std::move(reload); }
    // Runs after every change to the card users (the main window's card lists).
    void setCardsChanged(std::function<void()> changed) { m_cardsChanged = std::move(changed); }
    int exec();

    // Back to the card-number order, from the first card.
    void refreshList();
    void batchAdd();
    void findCard();
    void sortOrder();
    void exportList();
    // The progress window of the last export ("Processing -> row/total").
    QLabel* exportProgress() const { return m_exportProgress; }
    // "D&oor Access" / "F&loor Access": the level picker on the current
    // card's level, to look at (the choice is not used).
    void showDoorAccess();
    void showFloorAccess();

private:
    std::optional<QStringList> edit(int row, bool adding);
    void showCurrent();
    void updateCaption();
    void cardsChanged();
    void closing();
    CardPickLists pickLists();

    TGardovaDB& m_module;
    ui::WindowContext m_ui;
    config::TCardUsers m_rules;
    std::array<QString, 4> m_captions;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
    std::vector<std::pair<QString, QLabel*>> m_details;
    PhotoPanel* m_photoPanel = nullptr;
    QPushButton* m_batchButton = nullptr;
    QLabel* m_exportProgress = nullptr;
    std::function<void()> m_reloadCards;
    std::function<void()> m_cardsChanged;
    std::unique_ptr<config::TTimeSetCache> m_timeSets;  // for the door picker's time zones
};

}  // namespace gv::client
