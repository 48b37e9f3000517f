#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

namespace gv::ui {

struct DateRange {
    QDate start;
    QDate end;
};

// A start and an end date under the window's title, with OK and Cancel.
class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    DateRangeDialog(const QString& title, const DateRange& range, QWidget* parent = nullptr);
    DateRange range() const;
    void setRange(const DateRange& range);
    QDateEdit* startEdit() const { return m_start; }
    QDateEdit* endEdit() const { return m_end; }

private:
    QDateEdit* m_start;
    QDateEdit* m_end;
};

}  // namespace gv::ui
