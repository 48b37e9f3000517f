#pragma once

#include "common/MessageBoxes.h"

#include <deque>
#include <utility>
#include <vector>

namespace gv::test {

// Message boxes for tests: every box is recorded (translated, two lines
// joined as the real boxes join them) and answered at once. Ask takes its
// answers from a scripted queue; when the queue is empty the answer is No,
// as for a box left alone.
class RecordingMessageBoxes final : public IMessageBoxes, private IMessagePresenter {
public:
    struct Shown {
        MessageKind kind;
        QString title;
        QString text;
    };

    explicit RecordingMessageBoxes(TextTranslator translator = {});

    void answerNext(bool yes) { m_answers.push_back(yes); }
    const std::vector<Shown>& shown() const { return m_shown; }
    const Shown& last() const { return m_shown.back(); }
    int count(MessageKind kind) const;
    int soundsPlayed() const { return m_sound.played; }
    void clear() { m_shown.clear(); }
    void setTranslator(TextTranslator translator) { m_boxes.setTranslator(std::move(translator)); }

    bool ask(const QString& title, const QString& message) override { return m_boxes.ask(title, message); }
    bool ask(const QString& title, const QString& line1, const QString& line2) override
    {
        return m_boxes.ask(title, line1, line2);
    }
    void error(const QString& title, const QString& message) override { m_boxes.error(title, message); }
    void error(const QString& title, const QString& line1, const QString& line2) override
    {
        m_boxes.error(title, line1, line2);
    }
    void notice(const QString& title, const QString& message) override { m_boxes.notice(title, message); }
    void notice(const QString& title, const QString& line1, const QString& line2) override
    {
        m_boxes.notice(title, line1, line2);
    }

private:
    struct CountingSound final : ISound {
        int played = 0;
        void play(const QString&) override { ++played; }
    };

    bool present(const MessageRequest& request) override;

    CountingSound m_sound;
    MessageBoxes m_boxes;
    std::deque<bool> m_answers;
    std::vector<Shown> m_shown;
};

}  // namespace gv::test
