#pragma once

#include "client/floorplan/SavingNote.h"

#include <QDialog>

class QLabel;

namespace gv::client {

// The small "Saving n" window of the floor-plan editor. Painted when shown,
// since the store runs on the user-interface thread.
class SavingNoteWindow final : public QDialog, public floorplan::ISavingNote {
    Q_OBJECT
public:
    explicit SavingNoteWindow(QWidget* parent = nullptr);

    void show(const QString& text) override;
    void hide() override;

    QLabel* textLabel() const { return m_text; }

private:
    QLabel* m_text;
};

} // namespace gv::client
