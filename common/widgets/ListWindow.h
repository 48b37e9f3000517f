#pragma once

#include "common/widgets/RowsModel.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace gv::ui {

// The shape of the read-only list windows: a caption, an optional area above
// the grid, the grid and a row of buttons ending with "&Close".
class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(const QString& caption, const QStringList& headers, const WindowContext& ui, QWidget* parent = nullptr);

    RowsModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QPushButton* button(const QString& text) const;
    int currentRow() const;

protected:
    QPushButton* addAction(const QString& text, std::function<void()> fn);
    // Widgets above the grid go here.
    QVBoxLayout* topArea() const { return m_top; }
    void error(const QString& text);
    void notice(const QString& text);

    WindowContext m_ui;

private:
    RowsModel* m_model;
    QTableView* m_grid;
    QVBoxLayout* m_top;
    QDialogButtonBox* m_buttons;
};

}  // namespace gv::ui
