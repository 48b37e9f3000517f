#pragma once

#include "common/widgets/DialogRunner.h"

#include <QString>

class QDialog;

namespace gv {
class IMessageBoxes;
}

namespace gv::ui {

// What every window of a program reaches the operator through: the message
// boxes, the program's title for them ("Gardova Server", "Gardova Client")
// and the runner of modal dialogs. The program creates one; windows copy it.
class WindowContext {
public:
    WindowContext(IMessageBoxes& boxes, QString title, IDialogRunner& dialogs = execDialogRunner())
        : m_boxes(&boxes), m_dialogs(&dialogs), m_title(std::move(title))
    {
    }

    IMessageBoxes& boxes() const { return *m_boxes; }
    IDialogRunner& dialogs() const { return *m_dialogs; }
    const QString& title() const { return m_title; }

    int exec(QDialog& dialog) const { return m_dialogs->run(dialog); }
    void error(const QString& text) const;
    void notice(const QString& text) const;
    bool ask(const QString& text) const;

private:
    IMessageBoxes* m_boxes;
    IDialogRunner* m_dialogs;
    QString m_title;
};

}  // namespace gv::ui
