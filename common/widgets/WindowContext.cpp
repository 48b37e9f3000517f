/*
 * Each call forwards the text to the shared message boxes under the program's title, so windows
 * never pass a title themselves.
 */
#include "common/widgets/WindowContext.h"

#include "common/MessageBoxes.h"

namespace gv::ui {

void WindowContext::error(const QString& text) const
{
    m_boxes->error(m_title, text);
}

void WindowContext::notice(const QString& text) const
{
    m_boxes->notice(m_title, text);
}

bool WindowContext::ask(const QString& text) const
{
    return m_boxes->ask(m_title, text);
}

}  // namespace gv::ui
