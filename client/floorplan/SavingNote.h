#pragma once

#include "common/MessageBoxes.h"

#include <QString>

namespace gv::client::floorplan {

// The small window shown while a door point is stored.
class ISavingNote {
public:
    virtual ~ISavingNote() = default;
    virtual void show(const QString& text) = 0;
    virtual void hide() = 0;
};

// "Saving" + " " + point number (1..15), "Saving" translated.
QString savingText(int pointNumber, const TextTranslator& translate = {});

// Shows the note for its lifetime; nothing without a note.
class SavingNoteShown {
public:
    SavingNoteShown(ISavingNote* note, const QString& text) : m_note(note)
    {
        if (m_note)
            m_note->show(text);
    }
    ~SavingNoteShown()
    {
        if (m_note)
            m_note->hide();
    }
    SavingNoteShown(const SavingNoteShown&) = delete;
    SavingNoteShown& operator=(const SavingNoteShown&) = delete;

private:
    ISavingNote* m_note;
};

} // namespace gv::client::floorplan
