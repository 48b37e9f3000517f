#pragma once

#include "common/MessageBoxes.h"

#include <QObject>
#include <QString>

class QWidget;

namespace gv::lang {

class TTSLEngine;

// Dynamic property standing for a control's Tag; controls whose tag is 99
// are never translated (captions that show data).
inline constexpr const char* TagProperty = "tag";
inline constexpr int NoTranslationTag = 99;

struct WindowFont {
    QString name;
    int size = 0;  // points; 0 or less leaves sizes alone
};

// Translates a window when translation is on: re-reads the language
// settings, then the caption, the window's font and every descendant in
// creation order (see translateWidgetTree). Does nothing for a null window
// or while translation is off; switches translation off when the table is
// missing.
void translateWindow(TTSLEngine& engine, QWidget* window);

// The window's caption and font, then each descendant whose tag is not 99,
// by the first rule that fits it:
//   QPushButton                  font name+size; text, tooltip
//   QToolButton in a QToolBar    tooltip only
//   QToolButton elsewhere        font name+size; text, tooltip
//   StaticText                   font name+size; text
//   QLabel                       font name; text, tooltip
//   Panel                        font name+size; caption, tooltip
//   QPlainTextEdit, QTextEdit    font name+size; every line (as plain text)
//   QComboBox                    font name+size; every item, current index kept
//   QGroupBox                    font name+size; title and the texts of its
//                                QRadioButton children (a radio group); checks kept
//   QListWidget, checkable items font name; every item, check states kept
//   QListWidget                  font name+size; every item
//   QCheckBox                    font name+size; text
//   QMenu shown as a popup       action texts of three levels
//   QMenuBar                     action texts of three levels
//   QTabWidget                   font name+size; every tab text
//   QTableWidget                 font name; tooltip and the horizontal header
//                                items, or the first row's cells when it has none
//   QTableView                   font name+size; horizontal header captions,
//                                where the model takes setHeaderData
// Other widgets are left as they are.
void translateWidgetTree(QWidget* window, const TextTranslator& translate, const WindowFont& font);

// Translates every window (Qt::Window or Qt::Dialog) the first time it is
// shown. Install on the application object.
class WindowTranslationFilter : public QObject {
    Q_OBJECT
public:
    explicit WindowTranslationFilter(TTSLEngine& engine, QObject* parent = nullptr)
        : QObject(parent), m_engine(engine) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTSLEngine& m_engine;
};

}  // namespace gv::lang
