/*
 * Implements the card-user list editor and its dialogs. CardUserWindow wraps a TableModel over the
 * User table in a ListEditorWindow. It routes Add, Modify, Delete and the extra commands to the
 * rules object m_rules. A side panel shows the current row's particulars and photo, refreshed
 * whenever the current row changes or the model resets. CardEditorDialog copies a CardInput into
 * editors and, through input(), copies them back, marking the photo as kept, replaced or cleared.
 * BatchAddDialog and CardChoiceDialog only collect values, which the window reads from their
 * widgets after exec. Closing restores the I_CARDNO order and may request a card reload.
 */
#include "client/ui/CardUserWindow.h"

#include "client/GardovaDB.h"
#include "client/ui/AccessLevelWindow.h"
#include "client/ui/FloorAccessWindow.h"
#include "client/ui/ShiftWindows.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "config/TimeSetCache.h"
#include "language/widgets/WindowTranslator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::client {

using config::CardInput;
using config::TCardUsers;

namespace {

// Photo frames are PhotoWidth wide and PhotoWidth * 4 / 3 high, which is 118 * 4 / 3 = 157 in
// integer arithmetic.
constexpr int PhotoWidth = 118;

// Wires a standard OK/Cancel box to the dialog's accept and reject, so exec returns Accepted only
// on OK.
QDialogButtonBox* okCancel(QDialog* d)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

// A pick field positioned on the current name (kept even when the list lacks it).
QComboBox* pickBox(const QStringList& names, const QString& current, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(names);
    // A non-empty name missing from the list is appended, so setCurrentText can still select it
    // and input() returns it unchanged.
    if (!current.isEmpty() && !names.contains(current))
        box->addItem(current);
    box->setCurrentText(current);
    return box;
}

QDateEdit* dateBox(const QDate& date, QWidget* parent)
{
    // An invalid date shows as today, so an unset date comes back from input() as today's date if
    // the dialog is accepted.
    auto* edit = new QDateEdit(date.isValid() ? date : QDate::currentDate(), parent);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setMaximumDate(QDate(2099, 12, 31));
    edit->setCalendarPopup(true);
    return edit;
}

QLineEdit* lineEdit(const QString& text, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setMaxLength(maxLength);
    return e;
}

void showPicture(QLabel* label, const QByteArray& bytes)
{
    QPixmap p;
    // Empty or undecodable bytes clear the label; otherwise the image is scaled to fit 118 by 157
    // with its aspect ratio kept.
    if (!bytes.isEmpty() && p.loadFromData(bytes))
        label->setPixmap(p.scaled(PhotoWidth, PhotoWidth * 4 / 3, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        label->clear();
}

}  // namespace

// Each editor starts from the given card; the lengths cap the typed text (card number 6, staff
// code 15, name 35, IC 14, vehicle 12).
CardEditorDialog::CardEditorDialog(const CardInput& card, bool adding, bool cardNoEditable,
                                   const std::array<QString, 4>& captions, const CardPickLists& lists,
                                   QWidget* parent)
    : QDialog(parent), m_card(card), m_cardNo(lineEdit(card.cardNo, 6, this)),
      m_staffCode(lineEdit(card.staffCode, 15, this)), m_staffName(lineEdit(card.staffName, 35, this)),
      m_icNo(lineEdit(card.icNo, 14, this)), m_vehicleNo(lineEdit(card.vehicleNo, 12, this)),
      m_department(pickBox(lists.departments, card.department, this)),
      m_title(pickBox(lists.jobTitles, card.title, this)), m_enable(new QPushButton(this)),
      m_access(pickBox(lists.accessLevels, card.access, this)),
      m_floor(pickBox(lists.floorLevels, card.floorAccess, this)), m_shift(new QPushButton(card.shift, this)),
      m_sex(new QComboBox(this)), m_birth(dateBox(card.birth, this)), m_start(dateBox(card.start, this)),
      m_end(dateBox(card.end, this)), m_photo(new QLabel(this))
{
    setWindowTitle(adding ? QStringLiteral("Add New Card") : QStringLiteral("Edit this Card"));
    // Starting in Keep means accepting without Load or Reset tells the caller to leave the stored
    // photo as it is.
    m_card.photo = CardInput::Photo::Keep;
    // Only a new card gets the six-digit mask. An editable existing number gets no mask. Otherwise
    // the field is disabled, and input() reads it through text().
    if (adding || cardNoEditable)
        m_cardNo->setInputMask(adding ? QStringLiteral("000000;_") : QString());
    m_cardNo->setEnabled(adding || cardNoEditable);
    m_enable->setCheckable(true);
    m_enable->setChecked(card.active);
    m_enable->setText(card.active ? QStringLiteral("Yes") : QStringLiteral("No"));
    connect(m_enable, &QPushButton::toggled, this,
            [this](bool on) { m_enable->setText(on ? QStringLiteral("Yes") : QStringLiteral("No")); });
    // The tag keeps the window translator from translating the button text, since that text is a
    // shift name.
    m_shift->setProperty(lang::TagProperty, lang::NoTranslationTag);  // a shift name
    connect(m_shift, &QPushButton::clicked, this, [this] {
        // Without a picker the button does nothing, and a picker returning nullopt (for example,
        // on cancel) leaves the shift unchanged.
        if (!m_pickShift)
            return;
        if (const auto chosen = m_pickShift(m_shift->text()))
            m_shift->setText(*chosen);
    });
    m_sex->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    // Index 0 is Male; input() reads the sex back by comparing the index with 0.
    m_sex->setCurrentIndex(card.male ? 0 : 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Card No"), m_cardNo);
    form->addRow(QStringLiteral("Staff Code"), m_staffCode);
    form->addRow(QStringLiteral("Staff Name"), m_staffName);
    form->addRow(QStringLiteral("IC Number"), m_icNo);
    form->addRow(QStringLiteral("Vehicle No"), m_vehicleNo);
    form->addRow(QStringLiteral("Department"), m_department);
    form->addRow(QStringLiteral("Job Title"), m_title);
    form->addRow(QStringLiteral("Enable"), m_enable);
    form->addRow(QStringLiteral("Door Accessibility"), m_access);
    form->addRow(QStringLiteral("Floor Accessibility"), m_floor);
    form->addRow(QStringLiteral("Working Shift"), m_shift);
    form->addRow(QStringLiteral("Sex"), m_sex);
    form->addRow(QStringLiteral("Date Of Birth"), m_birth);
    form->addRow(QStringLiteral("Start Date"), m_start);
    form->addRow(QStringLiteral("End Date"), m_end);
    // A misc editor with an empty caption is still created but kept out of the form, so input()
    // returns that misc value unchanged.
    for (int i = 0; i < 4; ++i) {
        m_misc[size_t(i)] = lineEdit(card.misc[size_t(i)], 20, this);
        if (captions[size_t(i)].isEmpty())
            m_misc[size_t(i)]->hide();
        else
            form->addRow(captions[size_t(i)], m_misc[size_t(i)]);
    }

    m_photo->setFixedSize(PhotoWidth, PhotoWidth * 4 / 3);
    m_photo->setFrameShape(QFrame::Box);
    showPicture(m_photo, card.photoBytes);
    auto* load = new QPushButton(QStringLiteral("Load"), this);
    connect(load, &QPushButton::clicked, this, [this] {
        // Only a chosen file is loaded; a cancelled dialog changes neither the photo nor its
        // Keep/Replace/Clear state.
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load"), QString(),
                                                          QStringLiteral("Bitmaps (*.bmp);;All files (*)"));
        if (!file.isEmpty())
            loadPhoto(file);
    });
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    connect(reset, &QPushButton::clicked, this, &CardEditorDialog::resetPhoto);
    auto* photoColumn = new QVBoxLayout;
    photoColumn->addWidget(m_photo);
    photoColumn->addWidget(load);
    photoColumn->addWidget(reset);
    photoColumn->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addLayout(photoColumn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(okCancel(this));
}

bool CardEditorDialog::loadPhoto(const QString& fileName)
{
    QFile f(fileName);
    // If the file cannot be opened, the result is false and the current photo bytes and mode stay
    // as they were.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    m_card.photoBytes = f.readAll();
    m_card.photo = CardInput::Photo::Replace;
    showPicture(m_photo, m_card.photoBytes);
    return true;
}

void CardEditorDialog::resetPhoto()
{
    // Clear differs from Keep: it tells the caller to remove the stored photo, not just show none.
    m_card.photoBytes.clear();
    m_card.photo = CardInput::Photo::Clear;
    m_photo->clear();
}

CardInput CardEditorDialog::input() const
{
    // Starting from m_card carries over the photo bytes and mode set by loadPhoto or resetPhoto.
    CardInput c = m_card;
    // A blank position of the mask reads as a blank (stored as "0").
    c.cardNo = m_cardNo->inputMask().isEmpty() ? m_cardNo->text() : m_cardNo->displayText().replace(u'_', u' ');
    c.staffCode = m_staffCode->text();
    c.staffName = m_staffName->text();
    c.icNo = m_icNo->text();
    c.vehicleNo = m_vehicleNo->text();
    c.department = m_department->currentText();
    c.title = m_title->currentText();
    c.active = m_enable->isChecked();
    c.access = m_access->currentText();
    c.floorAccess = m_floor->currentText();
    c.shift = m_shift->text();
    c.male = m_sex->currentIndex() == 0;
    c.birth = m_birth->date();
    c.start = m_start->date();
    c.end = m_end->date();
    // All four misc fields are read, hidden ones included.
    for (int i = 0; i < 4; ++i)
        c.misc[size_t(i)] = m_misc[size_t(i)]->text();
    return c;
}

// Both bounds are six-digit masked fields; the caller converts them with toInt, so blank input
// reads as 0.
BatchAddDialog::BatchAddDialog(QWidget* parent)
    : QDialog(parent), m_from(new QLineEdit(this)), m_to(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Batch Add Card"));
    m_from->setInputMask(QStringLiteral("000000;_"));
    m_to->setInputMask(QStringLiteral("000000;_"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("From"), m_from);
    form->addRow(QStringLiteral("To"), m_to);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

// The combo lists the choices in vector order, so the caller maps the combo index back to choices
// by position; the value field exists only when withValue is set.
CardChoiceDialog::CardChoiceDialog(const QString& caption, const std::vector<config::CardUserChoice>& choices,
                                   bool withValue, QWidget* parent)
    : QDialog(parent), m_choice(new QComboBox(this))
{
    setWindowTitle(caption);
    for (const auto& c : choices)
        m_choice->addItem(c.caption);
    auto* form = new QFormLayout;
    form->addRow(m_choice);
    if (withValue) {
        m_value = new QLineEdit(this);
        m_value->setMaxLength(35);
        form->addRow(m_value);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

// The panel filters events from the grid viewport and from itself, so pointer movement over either
// can open or collapse it.
PhotoPanel::PhotoPanel(QWidget* grid, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_picture(new QLabel(this)), m_strip(new QLabel(QStringLiteral("<"), this)),
      m_autoHide(new QCheckBox(QStringLiteral("Auto Hide"), this))
{
    m_picture->setFixedSize(PhotoWidth, PhotoWidth * 4 / 3);
    m_picture->setFrameShape(QFrame::Box);
    m_strip->setAlignment(Qt::AlignCenter);
    m_strip->hide();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_picture);
    column->addWidget(m_strip);
    column->addWidget(m_autoHide);
    setFixedWidth(OpenWidth);
    setMouseTracking(true);
    m_grid->setMouseTracking(true);
    m_grid->installEventFilter(this);
    installEventFilter(this);
    // Unchecking Auto Hide always reopens the panel; checking it only takes effect on the next
    // mouse move or enter.
    connect(m_autoHide, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            setOpen(true);
    });
}

bool PhotoPanel::eventFilter(QObject* watched, QEvent* event)
{
    // With Auto Hide on, the pointer over the grid collapses the panel to its strip, and the
    // pointer over the panel opens it. The event always continues to the watched object.
    const bool moved = event->type() == QEvent::MouseMove || event->type() == QEvent::Enter;
    if (moved && m_autoHide->isChecked())
        setOpen(watched != m_grid);
    return QWidget::eventFilter(watched, event);
}

void PhotoPanel::setOpen(bool open)
{
    // Repeated calls with the same state return early, so frequent mouse moves do not re-lay out
    // the panel.
    if (open == m_open)
        return;
    m_open = open;
    m_picture->setVisible(open);
    m_autoHide->setVisible(open);
    m_strip->setVisible(!open);
    setFixedWidth(open ? OpenWidth : StripWidth);
}

CardUserWindow::CardUserWindow(TGardovaDB& module, const ui::WindowContext& ui, const IClock& clock,
                               config::ICardUserNotices& notices, download::ISendData& send, QWidget* parent)
    : m_module(module), m_ui(ui), m_rules(module, ui.boxes(), clock, notices, send)
{
    m_captions = m_rules.userDefinedCaptions();
    // The first six columns are fixed. The four misc columns follow at positions 6 to 9, titled
    // with the user-defined captions.
    std::vector<ui::ModelColumn> columns{{QStringLiteral("T_CARDNO"), QStringLiteral("Card No"), 0, {}},
                                         {QStringLiteral("T_STAFFC"), QStringLiteral("Staff Code"), 0, {}},
                                         {QStringLiteral("T_STAFFN"), QStringLiteral("Name"), 0, {}},
                                         {QStringLiteral("T_DEPART"), QStringLiteral("Dept"), 0, {}},
                                         {QStringLiteral("T_TITLE"), QStringLiteral("Job Title"), 0, {}},
                                         {QStringLiteral("T_SHIFT"), QStringLiteral("Shift"), 0, {}}};
    for (int i = 0; i < 4; ++i)
        columns.push_back({QStringLiteral("T_MISC%1").arg(i + 1), m_captions[size_t(i)], 0, {}});
    db::Table& users = module.table(ClientTable::User);
    // The User table is given a card-number index only when it has none, so an order already set
    // elsewhere is kept.
    if (users.indexName().isEmpty())
        users.setIndexName(QStringLiteral("I_CARDNO"));
    m_model = std::make_unique<ui::TableModel>(users, std::move(columns));
    m_window = std::make_unique<ui::ListEditorWindow>(m_rules.caption(), *m_model, m_ui, parent);
    // A misc column whose caption is empty is hidden; 6 + i must match the positions pushed above.
    for (int i = 0; i < 4; ++i)
        m_window->grid()->setColumnHidden(6 + i, m_captions[size_t(i)].isEmpty());

    // Each handler returns the key of the row to select afterwards, or nullopt when nothing was
    // saved.
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    // The caption is refreshed and the owner notified only when the rules object actually removed
    // the card.
    m_window->setDeleteByKey(QStringLiteral("T_CARDNO"), [this](const QString& card) {
        if (!m_rules.remove(card))
            return false;
        cardsChanged();
        return true;
    });
    QObject::connect(m_window->button(QStringLiteral("&Refresh")), &QPushButton::clicked, m_window.get(),
                     [this] { refreshList(); });
    // The batch button is kept so batchAdd can show each card number in its text while adding.
    m_batchButton = m_window->addCommand(QStringLiteral("&Batch Add"), [this] { batchAdd(); });
    m_window->addCommand(QStringLiteral("&Find Card"), [this] { findCard(); });
    m_window->addCommand(QStringLiteral("&Sort Order"), [this] { sortOrder(); });
    m_window->addCommand(QStringLiteral("&Export"), [this] { exportList(); });

    // The current card's particulars and photo.
    auto* panel = new QWidget(m_window.get());
    auto* details = new QFormLayout;
    // This caption order must match the order of values built in showCurrent, and detail() looks
    // labels up by these exact captions.
    for (const char* caption : {"Start Date", "End Date", "Enable Flag", "Door Access", "Floor Access", "Vehicle No",
                                "Date Of Birth", "Sex", "IC Number"}) {
        auto* value = new QLabel(panel);
        details->addRow(QString::fromLatin1(caption), value);
        m_details.emplace_back(QString::fromLatin1(caption), value);
    }
    auto* levelButtons = new QVBoxLayout;
    auto* doorAccess = new QPushButton(QStringLiteral("D&oor Access"), panel);
    auto* floorAccess = new QPushButton(QStringLiteral("F&loor Access"), panel);
    QObject::connect(doorAccess, &QPushButton::clicked, m_window.get(), [this] { showDoorAccess(); });
    QObject::connect(floorAccess, &QPushButton::clicked, m_window.get(), [this] { showFloorAccess(); });
    levelButtons->addWidget(doorAccess);
    levelButtons->addWidget(floorAccess);
    levelButtons->addStretch();
    // The photo panel watches the grid's viewport, not the grid itself, because that is where
    // mouse moves over the rows arrive.
    m_photoPanel = new PhotoPanel(m_window->grid()->viewport(), panel);
    auto* row = new QHBoxLayout(panel);
    row->addLayout(details);
    row->addLayout(levelButtons);
    row->addStretch();
    row->addWidget(m_photoPanel);
    m_window->addPanel(panel);

    // The panel follows the current row and model resets, and showCurrent runs once now to fill it
    // for the starting row.
    QObject::connect(m_window->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, m_window.get(),
                     [this] { showCurrent(); });
    QObject::connect(m_model.get(), &QAbstractItemModel::modelReset, m_window.get(), [this] { showCurrent(); });
    // Closing runs closing(), which resets the index order and may trigger the reload callback.
    QObject::connect(m_window.get(), &QDialog::finished, m_window.get(), [this] { closing(); });
    showCurrent();
}

CardUserWindow::~CardUserWindow() = default;

int CardUserWindow::exec()
{
    return m_ui.exec(*m_window);
}

void CardUserWindow::showDoorAccess()
{
    // The time-set cache is built on the first Door Access click and reused for later ones.
    if (!m_timeSets)
        m_timeSets = std::make_unique<config::TTimeSetCache>(m_module);
    const auto picker =
        makeSelectAccessibilityWindow(m_module, m_ui, *m_timeSets, detail(QStringLiteral("Door Access"))->text(),
                                      m_window.get());
    m_ui.exec(*picker);
}

void CardUserWindow::showFloorAccess()
{
    // The picker receives the floor-access text currently shown in the details panel.
    const auto picker = makeFloorAccessPicker(m_module, m_ui, detail(QStringLiteral("Floor Access"))->text(),
                                              m_window.get());
    m_ui.exec(*picker);
}

QLabel* CardUserWindow::detail(const QString& caption) const
{
    // A linear search by caption; a caption not in the panel gives nullptr.
    for (const auto& [name, label] : m_details)
        if (name == caption)
            return label;
    return nullptr;
}

void CardUserWindow::updateCaption()
{
    // The title comes from the rules object, so it is refreshed after each change that goes
    // through it.
    m_window->setWindowTitle(m_rules.caption());
}

void CardUserWindow::cardsChanged()
{
    updateCaption();
    // The change callback is optional; the caption is updated either way.
    if (m_cardsChanged)
        m_cardsChanged();
}

void CardUserWindow::refreshList()
{
    // Refresh goes back to card-number order, reloads, and selects the first row, or none when the
    // table is empty.
    m_model->table().setIndexName(QStringLiteral("I_CARDNO"));
    m_model->reload();
    m_window->setCurrentRow(m_model->rowCount() > 0 ? 0 : -1);
    updateCaption();
}

void CardUserWindow::showCurrent()
{
    const int row = m_window->currentRow();
    // With no current row the card is empty and nothing is read, so every label and the photo are
    // cleared.
    const QString card = row < 0 ? QString() : m_model->text(row, QStringLiteral("T_CARDNO"));
    const auto stored = card.isEmpty() ? std::nullopt : m_rules.read(card);
    const auto date = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); };
    const QStringList values =
        stored ? QStringList{date(stored->start), date(stored->end), stored->active ? "Yes" : "No", stored->access,
                             stored->floorAccess, stored->vehicleNo, date(stored->birth),
                             stored->male ? "Male" : "Female", stored->icNo}
               : QStringList();
    // QStringList::value returns an empty string past the end, so an empty values list blanks
    // every label.
    for (size_t i = 0; i < m_details.size(); ++i)
        m_details[i].second->setText(values.value(int(i)));
    showPicture(m_photoPanel->picture(), stored ? stored->photoBytes : QByteArray());
}

CardPickLists CardUserWindow::pickLists()
{
    return {m_rules.pickList(ClientTable::Depart), m_rules.pickList(ClientTable::Job),
            m_rules.pickList(ClientTable::Access), m_rules.pickList(ClientTable::FloorAccess)};
}

std::optional<QStringList> CardUserWindow::edit(int row, bool adding)
{
    // A new card starts from the rules object's defaults; for Modify these are replaced by the
    // stored record.
    CardInput card = m_rules.newCard();
    QString storedCard;
    if (!adding) {
        if (row < 0)
            return std::nullopt;
        storedCard = m_model->text(row, QStringLiteral("T_CARDNO")).trimmed();
        const auto stored = m_rules.read(storedCard);
        if (!stored)
            return std::nullopt;
        card = *stored;
    }
    // When modifying, the card number stays editable only if cardNoEditable accepts the stored
    // number.
    CardEditorDialog dialog(card, adding, !adding && TCardUsers::cardNoEditable(storedCard), m_captions, pickLists(),
                            m_window.get());
    // The picker captures the dialog by reference; this is valid because the picker runs only
    // while that dialog is executing below.
    dialog.setShiftPicker([this, &dialog](const QString& current) -> std::optional<QString> {
        ShiftListWindow shifts(m_module, m_ui, ShiftListWindow::Mode::Pick, &dialog);
        shifts.positionOn(current);
        if (shifts.exec() != QDialog::Accepted)
            return std::nullopt;
        const auto chosen = shifts.chosen();
        return chosen ? std::optional<QString>(chosen->trimmed()) : std::nullopt;
    });
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const CardInput typed = dialog.input();
    // If add or modify fails, nullopt is returned and the caption and owner are left untouched.
    if (!(adding ? m_rules.add(typed) : m_rules.modify(storedCard, typed)))
        return std::nullopt;
    cardsChanged();
    // When the number may have changed, the row is looked up by the normalized typed number;
    // otherwise it is looked up by the stored number.
    const bool renumbered = adding || TCardUsers::cardNoEditable(storedCard);
    const QString card2 = renumbered ? TCardUsers::normalizedCard(typed.cardNo) : storedCard;
    // The key of the row in the grid's order.
    return m_rules.find({QString(), QStringLiteral("I_CARDNO")}, card2, m_model->table().keyColumns())
        .value_or(QStringList{});
}

void CardUserWindow::batchAdd()
{
    BatchAddDialog dialog(m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return;
    // The button text shows each card as batchAdd processes it, and is restored to its caption
    // afterwards.
    const QString caption = m_batchButton->text();
    // Both bounds come from toInt, so a blank or partial field yields 0.
    const int added = m_rules.batchAdd(dialog.fromEdit()->text().toInt(), dialog.toEdit()->text().toInt(),
                                       [this](const QString& card) { m_batchButton->setText(card); });
    m_batchButton->setText(caption);
    // The model reloads and the owner is notified only when at least one card was added.
    if (added > 0) {
        m_model->reload();
        cardsChanged();
    }
}

void CardUserWindow::findCard()
{
    const auto choices = TCardUsers::findChoices(m_captions);
    CardChoiceDialog dialog(QStringLiteral("Find Card"), choices, true, m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return;
    // An index of -1 is clamped to the first choice.
    const auto& choice = choices.at(size_t(std::max(0, dialog.choiceBox()->currentIndex())));
    const auto keys = m_rules.find(choice, dialog.valueEdit()->text(), m_model->table().keyColumns());
    // The row moves only when the rules object found a matching key.
    if (keys)
        m_window->setCurrentRow(m_model->find(*keys));
}

void CardUserWindow::sortOrder()
{
    const auto choices = TCardUsers::sortChoices(m_captions);
    CardChoiceDialog dialog(QStringLiteral("Select Sort Order"), choices, false, m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return;
    const int chosen = dialog.choiceBox()->currentIndex();
    // Choice k switches the table to choices[k].index, falling back to I_CARDNO when nothing is
    // selected; the selection then resets to the first row.
    m_model->table().setIndexName(chosen < 0 ? QStringLiteral("I_CARDNO") : choices.at(size_t(chosen)).index);
    m_model->reload();
    m_window->setCurrentRow(m_model->rowCount() > 0 ? 0 : -1);
}

void CardUserWindow::exportList()
{
    // The export is skipped entirely when the rules object refuses it.
    if (!m_rules.mayExport())
        return;
    QFileDialog files(m_window.get(), TCardUsers::ExportTitle, QString(), TCardUsers::ExportFilter);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setDefaultSuffix(QStringLiteral("DBF"));
    // The DBF suffix is appended only when the typed name has none.
    files.setOption(QFileDialog::DontUseNativeDialog);
    if (m_ui.exec(files) != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    // One progress window for the window's lifetime, hidden between exports.
    if (!m_exportProgress) {
        // The label is the only handle kept; its window() is the progress dialog, which is owned
        // by the list window.
        auto* progress = new QDialog(m_window.get());
        progress->setWindowTitle(TCardUsers::ExportProgressTitle);
        m_exportProgress = new QLabel(progress);
        m_exportProgress->setMinimumWidth(320);
        (new QVBoxLayout(progress))->addWidget(m_exportProgress);
    }
    QWidget* progress = m_exportProgress->window();
    progress->show();
    // exportTo runs synchronously, and each progress line replaces the label text.
    m_rules.exportTo(files.selectedFiles().front(), [this](const QString& line) { m_exportProgress->setText(line); });
    progress->hide();
}

void CardUserWindow::closing()
{
    // The grid's table goes back to its card-number order for the rest of the client.
    m_model->table().setIndexName(QStringLiteral("I_CARDNO"));
    // Reloading happens only when the rules object says it is needed and a reload callback was
    // set.
    if (m_rules.askReload() && m_reloadCards)
        m_reloadCards();
}

}  // namespace gv::client
