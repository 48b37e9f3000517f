#pragma once

#include "client/import/AutoImport.h"
#include "client/import/ImportSchedule.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace gv::client {

// "Auto Import Data": the card-user and the leave group, each with its
// schedule, "File Path", "Set", "Manual Import" and its result lines. Made
// once at program start; closing hides it, so that both 60 s timers run as
// long as the program does.
class AutoImportWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Auto Import Data");
    // Chooses a folder or a text file; empty when cancelled.
    using Chooser = std::function<QString(QWidget* parent, const QString& start)>;

    AutoImportWindow(TGardovaDB& module, const ui::WindowContext& ui, const IClock& clock, QWidget* parent = nullptr);
    ~AutoImportWindow() override;

    import::ImportGroup& group(import::ImportKind kind) const;
    import::TAutoImport& importer() { return m_import; }
    QTimer& timer(import::ImportKind kind);
    void setFolderChooser(Chooser c) { m_chooseFolder = std::move(c); }
    void setFileChooser(Chooser c) { m_chooseFile = std::move(c); }

    struct GroupWidgets {
        QSpinBox* hour = nullptr;
        QSpinBox* minute = nullptr;
        QLineEdit* path = nullptr;
        QPushButton* browse = nullptr;
        QPushButton* set = nullptr;
        QPushButton* manual = nullptr;
        QPlainTextEdit* lines = nullptr;
    };
    const GroupWidgets& widgets(import::ImportKind kind) const;

private:
    QWidget* makeGroup(import::ImportKind kind, const QString& title, const QString& scheduleLabel);
    void showLines(import::ImportKind kind);

    ui::WindowContext m_ui;
    import::ImportSettings m_settings;
    import::TAutoImport m_import;
    std::unique_ptr<import::ImportGroup> m_users;
    std::unique_ptr<import::ImportGroup> m_leave;
    GroupWidgets m_userWidgets;
    GroupWidgets m_leaveWidgets;
    QTimer m_userTimer;
    QTimer m_leaveTimer;
    Chooser m_chooseFolder;
    Chooser m_chooseFile;
};

}  // namespace gv::client
