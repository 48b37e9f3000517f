/*
 * Tests the self-closing message box and the Qt presenter that shows it. ManualBox stops the timer
 * and calls tick() by hand, so each countdown step can be checked: an ask box stays silent for
 * four ticks, counts 5 down to 1, and is rejected on the tenth tick, while error and notice boxes
 * close on the fifth. The error styling is checked against a notice. The presenter cases run the
 * real modal loop and click from a zero-delay timer.
 */
#include "common/MessageBoxes.h"
#include "common/widgets/AutoCloseMessageBox.h"
#include "common/widgets/QtMessagePresenter.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using gv::AutoCloseMessageBox;
using gv::MessageKind;
using gv::MessageRequest;

namespace {

// Shared by every test; the suffix follows the countdown number, as in "3 secs left".
MessageRequest request(MessageKind kind)
{
    MessageRequest r;
    r.kind = kind;
    r.title = "Gardova Client";
    r.text = "Delete this door ?";
    r.countdownSuffix = "secs left";
    return r;
}

// A box driven by hand: no timer runs.
struct ManualBox {
    explicit ManualBox(MessageKind kind) : box(request(kind))
    {
        box.setTickInterval(0);
        box.open();
    }
    AutoCloseMessageBox box;
};

TEST(AutoCloseMessageBox, AskCountsDownFromFiveAndClosesAsNo)
{
    ManualBox m(MessageKind::Ask);
    QSignalSpy finished(&m.box, &QDialog::finished);
    // Ticks one to four leave the countdown label empty.
    for (int i = 0; i < 4; ++i) {
        m.box.tick();
        EXPECT_EQ(m.box.countdownLabel()->text(), "") << "silent while more than 5 s remain";
    }
    // Ticks five to nine show 5 down to 1, and the box stays open.
    for (int shown = 5; shown >= 1; --shown) {
        m.box.tick();
        EXPECT_EQ(m.box.countdownLabel()->text(), QString::number(shown) + " secs left");
        EXPECT_TRUE(m.box.isVisible());
    }
    EXPECT_EQ(finished.count(), 0);
    // The tenth tick closes the box as Rejected, so an ask box left alone answers No.
    m.box.tick();
    EXPECT_FALSE(m.box.isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

TEST(AutoCloseMessageBox, OkBoxesCloseAfterFiveTicks)
{
    for (MessageKind kind : {MessageKind::Error, MessageKind::Notice}) {
        ManualBox m(kind);
        // Boxes with only OK have no countdown label and no Yes button.
        EXPECT_EQ(m.box.countdownLabel(), nullptr);
        EXPECT_EQ(m.box.yesButton(), nullptr);
        for (int i = 0; i < 4; ++i)
            m.box.tick();
        EXPECT_TRUE(m.box.isVisible());
        m.box.tick();
        EXPECT_FALSE(m.box.isVisible());
    }
}

TEST(AutoCloseMessageBox, ErrorTextIsBoldWhiteOnRedNoticeIsNot)
{
    ManualBox error(MessageKind::Error);
    const QLabel* label = error.box.messageLabel();
    EXPECT_EQ(label->text(), "Delete this door ?");
    EXPECT_TRUE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(label->backgroundRole()), QColor(Qt::red));
    EXPECT_EQ(label->palette().color(label->foregroundRole()), QColor(Qt::white));
    EXPECT_TRUE(label->font().bold());

    ManualBox notice(MessageKind::Notice);
    const QLabel* plain = notice.box.messageLabel();
    EXPECT_NE(plain->palette().color(plain->backgroundRole()), QColor(Qt::red));
    EXPECT_FALSE(plain->font().bold());
}

// The presenter runs the modal loop; the boxes are answered or left alone
// from inside it, and the ticks are a millisecond so nothing waits.
struct PresenterCase {
    const char* name;
    MessageKind kind;
    const char* press;  // object to click, or nullptr to leave the box alone
    bool expected;
};

class QtPresenter : public ::testing::TestWithParam<PresenterCase> {};

TEST_P(QtPresenter, ReturnsYesOnlyWhenYesPressed)
{
    const PresenterCase& c = GetParam();
    // When a button is to be pressed, a 60,000 ms tick keeps the box from closing first; a box
    // left alone uses a 1 ms tick so the timeout ends at once.
    gv::QtMessagePresenter presenter(nullptr, c.press ? 60'000 : 1);
    if (c.press) {
        // A zero-delay single shot runs once present() has entered its modal loop, where the
        // active modal widget is the box.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<AutoCloseMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isModal());
            // "yes" picks the Yes button; any other name picks No.
            QPushButton* button = std::string(c.press) == "yes" ? box->yesButton() : box->noButton();
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
    }
    EXPECT_EQ(presenter.present(request(c.kind)), c.expected);
}

// ErrorLeftAlone expects false, the same result as an ask box left to time out.
INSTANTIATE_TEST_SUITE_P(All, QtPresenter,
    ::testing::Values(
        PresenterCase{"YesPressed", MessageKind::Ask, "yes", true},
        PresenterCase{"NoPressed", MessageKind::Ask, "no", false},
        PresenterCase{"AskLeftAlone", MessageKind::Ask, nullptr, false},
        PresenterCase{"ErrorLeftAlone", MessageKind::Error, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
