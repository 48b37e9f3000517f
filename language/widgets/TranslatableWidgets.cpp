#include "language/widgets/TranslatableWidgets.h"

#include "language/widgets/WindowTranslator.h"

#include <QVBoxLayout>

namespace gv::lang {

Panel::Panel(const QString& caption, QWidget* parent) : QFrame(parent), m_caption(new QLabel(caption, this))
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    m_caption->setAlignment(Qt::AlignCenter);
    // The panel translates its caption itself; the label is not a control of its own.
    m_caption->setProperty(TagProperty, NoTranslationTag);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
}

QString Panel::caption() const
{
    return m_caption->text();
}

void Panel::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

}  // namespace gv::lang
