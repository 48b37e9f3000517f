#pragma once

#include <QDialogButtonBox>
#include <QStringList>

#include <vector>

class QDialog;
class QPushButton;

namespace gv::ui {

// The buttons of a selection window: the prepare button (the default), the
// buttons that work on a prepared selection ("&Preview", "&Export",
// "&Report"; off until setPrepared(true)), and a closing button that rejects
// the dialog (the standard Close button when no caption is given).
class SelectionButtons : public QDialogButtonBox {
public:
    SelectionButtons(QDialog* dialog, const QString& prepareCaption, const QStringList& resultCaptions,
                     const QString& closeCaption = {});

    QPushButton* prepareButton() const { return m_prepare; }
    QPushButton* resultButton(int i) const { return m_results.at(std::size_t(i)); }
    QPushButton* closingButton() const { return m_close; }

    void setPrepared(bool prepared);

private:
    QPushButton* m_prepare;
    std::vector<QPushButton*> m_results;
    QPushButton* m_close;
};

}  // namespace gv::ui
