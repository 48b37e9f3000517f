#pragma once

#include "client/ui/DownloadWindow.h"
#include "common/Clock.h"
#include "download/DownloadPlan.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QTableView;

namespace gv::ui {
class TableModel;
}

namespace gv::client {

// "Select Card": the card users by card number; OK takes the current one.
class CardPickDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Select Card");

    CardPickDialog(TGardovaDB& module, QWidget* parent = nullptr);
    ~CardPickDialog() override;
    QTableView* grid() const { return m_grid; }
    // The card number of the current row; empty without one.
    QString card() const;

private:
    std::unique_ptr<ui::TableModel> m_model;
    QTableView* m_grid;
};

// "Update Card Info" (TUpdateCardInfoForm): card-user data for a range of
// cards to each controller of "Controller to be Sent to:".
class UpdateCardInfoWindow : public DownloadWindow {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Update Card Info");

    UpdateCardInfoWindow(TGardovaDB& module, download::ISendData& sendData, const ui::WindowContext& ui,
                         const IClock& clock = SystemClock::instance(), QWidget* parent = nullptr);

    QLineEdit* fromEdit() const { return m_from; }
    QLineEdit* toEdit() const { return m_to; }
    QCheckBox* allCardsBox() const { return m_all; }
    QPushButton* pickFromButton() const { return m_pickFrom; }
    QPushButton* pickToButton() const { return m_pickTo; }

    void pickFrom();
    void pickTo();
    void send() override;
    download::SendOutcome lastOutcome() const { return m_outcome; }

private:
    // The card chosen in "Select Card"; empty when cancelled.
    QString pickCard();
    download::CardRangeFields rangeFields() const;
    void showRange(const download::CardRangeFields& fields);

    download::TUpdateCardInfo m_plan;
    download::SendOutcome m_outcome = download::SendOutcome::Done;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QPushButton* m_pickFrom;
    QPushButton* m_pickTo;
    QCheckBox* m_all;
};

}  // namespace gv::client
