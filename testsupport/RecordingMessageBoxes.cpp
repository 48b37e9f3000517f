/*
 * Records each box the wrapped MessageBoxes hands to present, and answers Ask requests from the
 * scripted queue in the order they were queued.
 */
#include "testsupport/RecordingMessageBoxes.h"

#include <algorithm>

namespace gv::test {

RecordingMessageBoxes::RecordingMessageBoxes(TextTranslator translator)
    : m_boxes(*this, &m_sound, std::move(translator))
{
}

int RecordingMessageBoxes::count(MessageKind kind) const
{
    return static_cast<int>(std::count_if(m_shown.begin(), m_shown.end(),
                                          [kind](const Shown& s) { return s.kind == kind; }));
}

bool RecordingMessageBoxes::present(const MessageRequest& request)
{
    m_shown.push_back({request.kind, request.title, request.text});
    // Other kinds, and Ask with an empty queue, give false; only Ask takes an answer from the
    // queue.
    if (request.kind != MessageKind::Ask || m_answers.empty())
        return false;
    const bool yes = m_answers.front();
    m_answers.pop_front();
    return yes;
}

}  // namespace gv::test
