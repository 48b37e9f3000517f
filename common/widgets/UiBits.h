#pragma once

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>

#include <functional>

class QAbstractItemModel;
class QDialog;

namespace gv::ui {

// A read-only, row-selecting grid over the model.
QTableView* makeGrid(QAbstractItemModel* model, QWidget* parent);

// A button of the row that runs fn when clicked.
QPushButton* addButton(QDialogButtonBox* box, const QString& text, std::function<void()> fn);

// OK and Cancel that accept and reject the dialog.
QDialogButtonBox* okCancelButtons(QDialog* dialog);

}  // namespace gv::ui
