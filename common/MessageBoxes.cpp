/*
 * Turns ask, error and notice calls into MessageRequests for the presenter. Each public form
 * translates its message lines. show then translates the title, adds the translated countdown text
 * for Ask boxes, plays the exclamation sound when one is set, and waits in present.
 */
#include "common/MessageBoxes.h"

#include <utility>

namespace gv {

MessageBoxes::MessageBoxes(IMessagePresenter& presenter, ISound* sound, TextTranslator translator)
    : m_presenter(presenter), m_sound(sound), m_translator(std::move(translator))
{
}

void MessageBoxes::setTranslator(TextTranslator translator)
{
    m_translator = std::move(translator);
}

void MessageBoxes::setSound(ISound* sound)
{
    m_sound = sound;
}

QString MessageBoxes::tr(const QString& text) const
{
    return m_translator ? m_translator(text) : text;
}

bool MessageBoxes::show(MessageKind kind, const QString& title, const QString& text)
{
    MessageRequest request;
    request.kind = kind;
    request.title = tr(title);
    // The text comes already translated by the caller, so it is not translated again here.
    request.text = text;
    if (kind == MessageKind::Ask)
        request.countdownSuffix = tr(CountdownText);
    if (m_sound)
        m_sound->play(ExclamationSound);
    const bool yes = m_presenter.present(request);
    // Only an Ask box can yield true; a presenter answering true for an Error or Notice box is
    // ignored.
    return kind == MessageKind::Ask && yes;
}

bool MessageBoxes::ask(const QString& title, const QString& message)
{
    return show(MessageKind::Ask, title, tr(message));
}

bool MessageBoxes::ask(const QString& title, const QString& line1, const QString& line2)
{
    // Each line is translated on its own before the join, so a translator keyed on whole lines
    // still matches.
    return show(MessageKind::Ask, title, tr(line1) + LineBreak + tr(line2));
}

void MessageBoxes::error(const QString& title, const QString& message)
{
    show(MessageKind::Error, title, tr(message));
}

void MessageBoxes::error(const QString& title, const QString& line1, const QString& line2)
{
    show(MessageKind::Error, title, tr(line1) + LineBreak + tr(line2));
}

void MessageBoxes::notice(const QString& title, const QString& message)
{
    show(MessageKind::Notice, title, tr(message));
}

void MessageBoxes::notice(const QString& title, const QString& line1, const QString& line2)
{
    show(MessageKind::Notice, title, tr(line1) + LineBreak + tr(line2));
}

}  // namespace gv
