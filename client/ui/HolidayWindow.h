#pragma once

#include "client/ClientTables.h"
#include "common/widgets/WindowContext.h"
#include "config/Holidays.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLineEdit;
class QSpinBox;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// "Holiday Date": month / day and a description.
class HolidayDateDialog : public QDialog {
    Q_OBJECT
public:
    explicit HolidayDateDialog(QWidget* parent = nullptr);
    QSpinBox* monthBox() const { return m_month; }
    QSpinBox* dayBox() const { return m_day; }
    QLineEdit* descriptionEdit() const { return m_description; }

private:
    QSpinBox* m_month;
    QSpinBox* m_day;
    QLineEdit* m_description;
};

// "Holiday Description": the description of a stored date.
class HolidayDescriptionDialog : public QDialog {
    Q_OBJECT
public:
    explicit HolidayDescriptionDialog(const QString& description, QWidget* parent = nullptr);
    QLineEdit* descriptionEdit() const { return m_description; }

private:
    QLineEdit* m_description;
};

// "Holiday Type I" / "Holiday Type II": one holiday table in a list window;
// THolidays holds the rules and, on closing, offers to send the list.
class HolidayWindow {
public:
    HolidayWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send, ClientTable which,
                  QWidget* parent = nullptr);
    ~HolidayWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    config::THolidays& rules() { return m_rules; }
    int exec();

private:
    std::optional<QStringList> add();
    std::optional<QStringList> modify(int row);

    ui::WindowContext m_ui;
    config::THolidays m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
