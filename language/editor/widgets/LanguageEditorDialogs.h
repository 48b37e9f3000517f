#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gv::lang::editor::ui {

// One labelled text of limited length with OK and Cancel ("Find Text ID",
// "Create New Translation File").
class TextDialog : public QDialog {
    Q_OBJECT
public:
    TextDialog(const QString& caption, const QString& label, int maxLength, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QString text() const;

private:
    QLineEdit* m_edit;
};

// "Edit Text ID": the source and the display text of a row.
class TextIdDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextIdDialog(QWidget* parent = nullptr);
    // Add: empty, source editable and focused. Edit: the row's texts, display focused.
    void prepare(bool adding, const QString& tagId = {}, const QString& display = {});
    QLineEdit* originalEdit() const { return m_original; }
    QLineEdit* displayEdit() const { return m_display; }

private:
    QLineEdit* m_original;
    QLineEdit* m_display;
};

// "File Duplication": a source and a target language table, each picked by
// chooseFile(caption) (empty: none). OK is enabled once a target is chosen;
// the caller then copies.
class FileCopyDialog : public QDialog {
    Q_OBJECT
public:
    using ChooseFile = std::function<QString(const QString& caption)>;
    explicit FileCopyDialog(ChooseFile chooseFile, QWidget* parent = nullptr);
    void setSource(const QString& path);
    void setTarget(const QString& path);
    QString source() const;
    QString target() const;
    QPushButton* okButton() const { return m_ok; }

private:
    ChooseFile m_choose;
    QLineEdit* m_source;
    QLineEdit* m_target;
    QPushButton* m_ok;
};

}  // namespace gv::lang::editor::ui
