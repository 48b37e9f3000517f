#pragma once

#include <QFrame>
#include <QLabel>

namespace gv::lang {

// A label whose font size also follows the language settings (a plain
// QLabel keeps its size) and whose tooltip is not translated.
class StaticText : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// A framed area with a centred caption, for captions that window
// translation should treat as one panel (text, tooltip, font name and
// size). Panels that show values carry the "tag" property 99.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(const QString& caption = {}, QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    QLabel* captionLabel() const { return m_caption; }

private:
    QLabel* m_caption;
};

}  // namespace gv::lang
