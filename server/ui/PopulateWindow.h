#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;

namespace gv::ui {

class PopulateProgress;

// "Generating Report ....": the day whose file the populate of the combined
// transaction table reads, and a progress bar over the days of its range.
// It closes itself when the populate ends.
class PopulateWindow : public QDialog {
    Q_OBJECT
public:
    using Translator = std::function<QString(const QString&)>;

    // The progress texts pass through tr when it is set.
    explicit PopulateWindow(PopulateProgress& progress, Translator tr = {}, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    QLabel* dayLabel() const { return m_day; }
    QProgressBar* bar() const { return m_bar; }
    void refresh();

private:
    PopulateProgress& m_progress;
    Translator m_tr;
    QLabel* m_text;
    QLabel* m_day;
    QProgressBar* m_bar;
};

}  // namespace gv::ui
