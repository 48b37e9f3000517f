/*
 * Checks that MessageBoxes turns a title and one or two lines into a MessageRequest for an
 * IMessagePresenter, using recording fakes for the presenter and the sound. A parameterised table
 * drives ask, error and notice through one test body. That body uses an upper-casing translator,
 * so every translated text shows up in capitals. Two further tests cover a MessageBoxes built
 * without translator or sound, and show that translation sees single lines. The last test covers
 * the RecordingMessageBoxes double: queued answers, counts per kind and one sound per box.
 */
#include "common/MessageBoxes.h"
#include "testsupport/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <string>
#include <vector>

using gv::MessageBoxes;
using gv::MessageKind;
using gv::MessageRequest;

namespace {

// Answers with a fixed value and keeps what it was asked to show.
struct FakePresenter final : gv::IMessagePresenter {
    // What present() returns; the table sets it per case to show that Error and Notice never pass
    // a yes on.
    bool answer = true;
    std::vector<MessageRequest> requests;
    bool present(const MessageRequest& r) override
    {
        requests.push_back(r);
        return answer;
    }
};

struct FakeSound final : gv::ISound {
    QStringList played;
    void play(const QString& name) override { played << name; }
};

// Translator for the parameterised test: upper-casing shows in each request field which texts went
// through translation.
QString upper(const QString& s)
{
    return s.toUpper();
}

struct BoxCase {
    const char* name;
    MessageKind kind;
    bool twoLines;
    bool presenterSaysYes;
    bool expectedResult;
};

class MessageBoxOperations : public ::testing::TestWithParam<BoxCase> {};

// Each operation translates title and every line on its own, joins two lines
// with CR LF, plays the exclamation sound, and only Ask may answer yes.
TEST_P(MessageBoxOperations, TranslateJoinSoundAndAnswer)
{
    const BoxCase& c = GetParam();
    FakePresenter presenter;
    presenter.answer = c.presenterSaysYes;
    FakeSound sound;
    MessageBoxes boxes(presenter, &sound, upper);

    // Only the Ask branch assigns result, so for Error and Notice it stays false whatever the
    // presenter answers.
    bool result = false;
    switch (c.kind) {
    case MessageKind::Ask:
        result = c.twoLines ? boxes.ask("Title", "one", "two") : boxes.ask("Title", "one");
        break;
    case MessageKind::Error:
        c.twoLines ? boxes.error("Title", "one", "two") : boxes.error("Title", "one");
        break;
    case MessageKind::Notice:
        c.twoLines ? boxes.notice("Title", "one", "two") : boxes.notice("Title", "one");
        break;
    }
    EXPECT_EQ(result, c.expectedResult);
    // Exactly one request per call; ASSERT stops the test here, so front() below never runs on an
    // empty vector.
    ASSERT_EQ(presenter.requests.size(), 1u);
    const MessageRequest& r = presenter.requests.front();
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.title, "TITLE");
    EXPECT_EQ(r.text, c.twoLines ? QString("ONE\r\nTWO") : QString("ONE"));
    // The countdown suffix is set only for Ask and is itself upper-cased, so it passes through the
    // translator too.
    EXPECT_EQ(r.countdownSuffix, c.kind == MessageKind::Ask ? QString("SECS REMAINING ..") : QString());
    EXPECT_EQ(sound.played, QStringList{"SystemExclamation"});
}

// The last argument names each instance after its case, so failures are reported under names such
// as AskNo rather than an index.
INSTANTIATE_TEST_SUITE_P(All, MessageBoxOperations,
    ::testing::Values(
        BoxCase{"AskYes", MessageKind::Ask, false, true, true},
        BoxCase{"AskNo", MessageKind::Ask, false, false, false},
        BoxCase{"AskTwoLinesYes", MessageKind::Ask, true, true, true},
        BoxCase{"ErrorNeverYes", MessageKind::Error, false, true, false},
        BoxCase{"ErrorTwoLines", MessageKind::Error, true, true, false},
        BoxCase{"NoticeNeverYes", MessageKind::Notice, false, true, false},
        BoxCase{"NoticeTwoLines", MessageKind::Notice, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxes, WithoutTranslatorOrSoundTextsPassUnchanged)
{
    FakePresenter presenter;
    // Built from the presenter alone: the title and lines reach it unchanged, only joined with CR
    // LF.
    MessageBoxes boxes(presenter);
    boxes.notice("Gardova Server", "Line A", "Line B");
    ASSERT_EQ(presenter.requests.size(), 1u);
    EXPECT_EQ(presenter.requests[0].title, "Gardova Server");
    EXPECT_EQ(presenter.requests[0].text, "Line A\r\nLine B");
}

// Translating the joined text would never find the two lines in a table.
TEST(MessageBoxes, TranslatorSeesEachLineSeparately)
{
    FakePresenter presenter;
    QStringList seen;
    MessageBoxes boxes(presenter, nullptr, [&](const QString& s) {
        seen << s;
        return s;
    });
    boxes.error("T", "first", "second");
    EXPECT_TRUE(seen.contains("first"));
    EXPECT_TRUE(seen.contains("second"));
    EXPECT_FALSE(seen.contains("first\r\nsecond"));
}

TEST(RecordingMessageBoxes, AnswersFromQueueThenNo)
{
    // The double answers ask from a queue filled by answerNext, in order (here true, false, true);
    // once the queue is empty every ask returns false.
    gv::test::RecordingMessageBoxes boxes;
    boxes.answerNext(true);
    boxes.answerNext(false);
    boxes.answerNext(true);
    EXPECT_TRUE(boxes.ask("T", "q1"));
    boxes.notice("T", "n");  // does not consume an answer
    EXPECT_FALSE(boxes.ask("T", "q2"));
    EXPECT_TRUE(boxes.ask("T", "q3", "more"));
    EXPECT_FALSE(boxes.ask("T", "q4")) << "an empty queue answers No";
    // Five boxes in all, four asks and one notice; index 3 is the third ask, whose two lines were
    // joined, and every box counts one sound, notices included.
    ASSERT_EQ(boxes.shown().size(), 5u);
    EXPECT_EQ(boxes.count(MessageKind::Ask), 4);
    EXPECT_EQ(boxes.count(MessageKind::Notice), 1);
    EXPECT_EQ(boxes.shown()[3].text, "q3\r\nmore");
    EXPECT_EQ(boxes.soundsPlayed(), 5);
}

}  // namespace
