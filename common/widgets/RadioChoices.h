#pragma once

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QRadioButton;

namespace gv::ui {

// A titled group of radio buttons, one per caption, laid out down the
// columns; exactly one is chosen.
class RadioChoices : public QGroupBox {
    Q_OBJECT
public:
    RadioChoices(const QString& title, const QStringList& captions, int columns = 1, QWidget* parent = nullptr);

    int current() const;
    void setCurrent(int index);
    QRadioButton* button(int index) const { return m_buttons.at(std::size_t(index)); }
    int count() const { return int(m_buttons.size()); }

Q_SIGNALS:
    void currentChanged(int index);

private:
    std::vector<QRadioButton*> m_buttons;
};

}  // namespace gv::ui
