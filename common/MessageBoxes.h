#pragma once

#include <QString>

#include <functional>

namespace gv {

// Translation applied to every text a box shows; identity when empty.
using TextTranslator = std::function<QString(const QString&)>;

// System sounds, behind an interface so that tests and machines without a
// sound device stay silent.
class ISound {
public:
    virtual ~ISound() = default;
    virtual void play(const QString& soundName) = 0;
};

class SilentSound final : public ISound {
public:
    void play(const QString&) override {}
};

enum class MessageKind { Ask, Error, Notice };

// What a box shows, with every text already translated.
struct MessageRequest {
    MessageKind kind = MessageKind::Notice;
    QString title;
    QString text;
    QString countdownSuffix;  // Ask only: shown after the remaining seconds
};

// Shows one box and waits for it to close.
class IMessagePresenter {
public:
    virtual ~IMessagePresenter() = default;
    // True only when an Ask box was answered Yes; a box that closed itself is No.
    virtual bool present(const MessageRequest& request) = 0;
};

// The program's message boxes: yes/no questions, errors and notices, each
// with one or two lines of text.
class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    virtual bool ask(const QString& title, const QString& message) = 0;
    virtual bool ask(const QString& title, const QString& line1, const QString& line2) = 0;
    virtual void error(const QString& title, const QString& message) = 0;
    virtual void error(const QString& title, const QString& line1, const QString& line2) = 0;
    virtual void notice(const QString& title, const QString& message) = 0;
    virtual void notice(const QString& title, const QString& line1, const QString& line2) = 0;
};

// Translates the texts, plays the exclamation sound and hands the box to a
// presenter. Two-line forms translate each line on its own and join them
// with CR LF.
class MessageBoxes final : public IMessageBoxes {
public:
    static inline const QString ExclamationSound = QStringLiteral("SystemExclamation");
    static inline const QString CountdownText = QStringLiteral("secs remaining ..");
    static inline const QString LineBreak = QStringLiteral("\r\n");

    // The presenter and the sound must outlive this object; no sound = silent.
    explicit MessageBoxes(IMessagePresenter& presenter, ISound* sound = nullptr,
                          TextTranslator translator = {});

    void setTranslator(TextTranslator translator);
    void setSound(ISound* sound);

    bool ask(const QString& title, const QString& message) override;
    bool ask(const QString& title, const QString& line1, const QString& line2) override;
    void error(const QString& title, const QString& message) override;
    void error(const QString& title, const QString& line1, const QString& line2) override;
    void notice(const QString& title, const QString& message) override;
    void notice(const QString& title, const QString& line1, const QString& line2) override;

private:
    QString tr(const QString& text) const;
    bool show(MessageKind kind, const QString& title, const QString& text);

    IMessagePresenter& m_presenter;
    ISound* m_sound;
    TextTranslator m_translator;
};

}  // namespace gv
