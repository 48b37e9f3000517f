/*
 * Keeps the card-user table and the controllers in step. add, modify and remove write a row
 * through write() and post it. They then announce the change to the server as an "SCH" record sent
 * NoticeRepeats times. add and modify offer the card's lines to every controller as a send-data
 * job; remove sends its delete lines before dropping the row. Look-ups by card number use a
 * separate table opened on I_CARDNO, so the list keeps its row and order, and gotoCard then moves
 * the list to the row found. The same class builds pick lists, sort and find choices, and a dBASE
 * export.
 */
#include "config/CardUsers.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/Clock.h"
#include "common/Dbf.h"
#include "common/MessageBoxes.h"
#include "common/ToneOutput.h"
#include "common/db/Table.h"
#include "download/CardLines.h"
#include "download/Lines.h"
#include "link/client/ClientLink.h"

namespace gv::config {

using client::ClientTable;
using download::SendOp;
namespace lines = download::lines;

namespace {

// Dates are stored as year-first text; an invalid date is stored as an empty string, and a blank
// or garbled field reads back as an invalid QDate.
const QString DateFormat = QStringLiteral("yyyy/MM/dd");

QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(DateFormat) : QString();
}

QDate storedDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), DateFormat);
}

}  // namespace

TCardUsers::TCardUsers(client::TGardovaDB& module, IMessageBoxes& boxes, const IClock& clock,
                       ICardUserNotices& notices, download::ISendData& send)
    : m_module(module), m_boxes(boxes), m_clock(clock), m_notices(notices), m_send(send)
{
}

// A new card is born and starts today and ends at LatestEndDate; every other field keeps
// CardInput's defaults.
CardInput TCardUsers::newCard() const
{
    CardInput c;
    const QDate today = m_clock.now().date();
    c.birth = today;
    c.start = today;
    c.end = download::LatestEndDate;
    return c;
}

// Only outer blanks are trimmed; inner blanks become zeros, so " 12 456" becomes "120456".
QString TCardUsers::normalizedCard(const QString& typed)
{
    QString card = typed.trimmed();
    card.replace(u' ', u'0');
    return card;
}

// The number is normalized first, so it passes only with exactly CardDigits characters, all ASCII
// digits; an "E" prefix or any letter fails.
bool TCardUsers::isSendable(const QString& cardNo)
{
    const QString card = normalizedCard(cardNo);
    if (card.size() != download::CardDigits)
        return false;
    for (QChar ch : card)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

// Trailing blanks of the card number are dropped. A "D" record carries only kind and number;
// others append the seven particulars at lines::fixed widths 35, 12, 12, 12, 12, 10 and 8.
QString TCardUsers::noticeRecord(QChar kind, const QString& cardNo, const QString& staffName, const QString& title,
                                 const QString& department, const QString& lastController,
                                 const QString& lastDoor, const QString& lastDate, const QString& lastTime)
{
    QString card = cardNo;
    while (card.endsWith(u' '))
        card.chop(1);
    if (kind == u'D')
        return kind + card;
    return kind + card + lines::fixed(staffName, 35) + lines::fixed(title, 12) + lines::fixed(department, 12) +
           lines::fixed(lastController, 12) + lines::fixed(lastDoor, 12) + lines::fixed(lastDate, 10) +
           lines::fixed(lastTime, 8);
}

bool TCardUsers::exists(const QString& cardNo)
{
    // A second table, so the grid's current row stays where it is.
    db::Table t(m_module.database(), m_module.table(ClientTable::User).tableName());
    t.setIndexName(QStringLiteral("I_CARDNO"));
    t.open();
    return t.findKey({cardNo});
}

// When the list is already ordered by card number, a key search moves it directly. Otherwise the
// row is found on a side table and reached by its id; false means either the number or the id was
// not found.
bool TCardUsers::gotoCard(const QString& cardNo)
{
    db::Table& t = m_module.table(ClientTable::User);
    if (t.indexName() == u"I_CARDNO")
        return t.findKey({cardNo});
    // The list is in another order: found by number, then reached by row.
    db::Table look(m_module.database(), t.tableName());
    look.setIndexName(QStringLiteral("I_CARDNO"));
    look.open();
    return look.findKey({cardNo}) && t.gotoId(look.currentId());
}

// Fills every editable column of the user table's current row. The caller must call insert() or
// edit() before and post() after. Card number, PIN and last-seen columns are left to the caller,
// and a valid end date goes through cappedEndDate first.
void TCardUsers::write(const CardInput& c)
{
    db::Table& t = m_module.table(ClientTable::User);
    const auto set = [&t](const char* column, const QString& value) {
        t.setFieldText(QLatin1String(column), value);
    };
    set("T_STAFFC", c.staffCode);
    set("T_STAFFN", c.staffName);
    set("T_ICNO", c.icNo);
    set("T_CARNO", c.vehicleNo);
    // Notes are stored as UTF-8 bytes, matching read()'s fromUtf8.
    t.setFieldBytes(QStringLiteral("T_MEMO"), c.notes.toUtf8());
    set("T_ACCESS", c.access);
    set("T_FLRACC", c.floorAccess);
    set("T_DEPART", c.department);
    set("T_TITLE", c.title);
    set("T_ACTIVE", c.active ? QStringLiteral("Y") : QStringLiteral("N"));
    set("T_DOB", dateText(c.birth));
    set("T_SDATE", dateText(c.start));
    set("T_EDATE", dateText(c.end.isValid() ? download::cappedEndDate(c.end) : c.end));
    set("T_SHIFT", c.shift);
    // misc[0..3] go to T_MISC1..T_MISC4.
    for (int i = 0; i < 4; ++i)
        t.setFieldText(QStringLiteral("T_MISC%1").arg(i + 1), c.misc[size_t(i)]);
    set("T_SEX", c.male ? QStringLiteral("M") : QStringLiteral("F"));
    // Keep leaves the stored photo untouched, so saving without a new picture does not erase it.
    if (c.photo == CardInput::Photo::Replace)
        t.setFieldBytes(QStringLiteral("T_PHOTO"), c.photoBytes);
    else if (c.photo == CardInput::Photo::Clear)
        t.setFieldBytes(QStringLiteral("T_PHOTO"), QByteArray());
}

// A delete, or a card gotoCard can no longer find, sends a bare "D" record. Otherwise the
// particulars come from the row gotoCard just made current.
void TCardUsers::announce(QChar kind, const QString& cardNo)
{
    QString record;
    db::Table& t = m_module.table(ClientTable::User);
    if (kind == u'D' || !gotoCard(cardNo)) {
        record = noticeRecord(u'D', cardNo, {}, {}, {}, {}, {}, {}, {});
    } else {
        const auto f = [&t](const char* column) { return t.fieldText(QLatin1String(column)); };
        record = noticeRecord(kind, cardNo, f("T_STAFFN"), f("T_TITLE"), f("T_DEPART"), f("T_CTRL"), f("T_DOOR"),
                              f("T_LDATE"), f("T_LTIME"));
    }
    // Each repeat is sent without waiting, so no answer is checked.
    for (int i = 0; i < NoticeRepeats; ++i)
        m_notices.send(record, false);
}

// The question comes first, so the user is asked even for a number that cannot be sent. A declined
// question, an unsendable number or an empty line list ends without a job.
void TCardUsers::offerSend(const QString& cardNo, SendOp operation)
{
    if (!m_boxes.ask(Title, AskSendText) || !isSendable(cardNo))
        return;
    download::SendJob job;
    job.operation = operation;
    job.lines = cardLines(cardNo, operation);
    if (!job.lines.isEmpty())
        m_send.run(job);
}

bool TCardUsers::add(const CardInput& card)
{
    // Controllers take six digits only; a longer or lettered number is refused here.
    const QString cardNo = normalizedCard(card.cardNo);
    if (!isSendable(cardNo)) {
        m_boxes.error(Title, InvalidCardText);
        return false;
    }
    // The normalized number is the one checked and stored, so "12 456" collides with an existing
    // "120456".
    if (exists(cardNo)) {
        m_boxes.error(Title, cardNo + u' ' + ExistText);
        return false;
    }
    db::Table& t = m_module.table(ClientTable::User);
    t.insert();
    t.setFieldText(QStringLiteral("T_CARDNO"), cardNo);
    write(card);
    // A new card always starts with PIN 0000 and blank last-seen columns, whatever the input held.
    t.setFieldText(QStringLiteral("T_PIN"), QStringLiteral("0000"));
    for (const char* column : {"T_CTRL", "T_DOOR", "T_LDATE", "T_LTIME"})
        t.setFieldText(QLatin1String(column), QString());
    t.post();
    // The row is posted before the notice and the send offer, so declining the send still keeps
    // the card.
    m_changed = true;
    announce(u'A', cardNo);
    offerSend(cardNo, SendOp::ActivateCard);
    return true;
}

bool TCardUsers::modify(const QString& storedCardNo, const CardInput& card)
{
    const QString stored = storedCardNo.trimmed();
    QString cardNo = stored;
    // Only a stored "E" number may be renumbered; otherwise the typed number is ignored and the
    // stored one kept.
    const bool renumber = cardNoEditable(stored);
    if (renumber) {
        cardNo = normalizedCard(card.cardNo);
        if (cardNo.startsWith(u'E') || cardNo.size() <= 5 || !isSendable(cardNo)) {
            m_boxes.error(Title, InvalidCardText);
            return false;
        }
        if (exists(cardNo)) {
            m_boxes.error(Title, cardNo + u' ' + ExistText);
            return false;
        }
    }
    db::Table& t = m_module.table(ClientTable::User);
    // The row is found by the stored number, since the new one is not written yet.
    if (!gotoCard(stored))
        return false;
    t.edit();
    if (renumber)
        t.setFieldText(QStringLiteral("T_CARDNO"), cardNo);
    write(card);
    t.post();
    m_changed = true;
    announce(u'E', cardNo);
    // A renumbered card is sent as a fresh activation; an unchanged number only updates its card
    // group.
    offerSend(cardNo, renumber ? SendOp::ActivateCard : SendOp::UpdateCardGroup);
    return true;
}

bool TCardUsers::remove(const QString& cardNo)
{
    db::Table& t = m_module.table(ClientTable::User);
    // An empty list is refused before any question is asked.
    if (t.isEmpty()) {
        m_boxes.error(Title, NoRecordText);
        return false;
    }
    const QString card = cardNo.trimmed();
    // Both questions must be answered yes; declining either deletes nothing.
    if (!m_boxes.ask(Title, ConfirmDeleteText) || !m_boxes.ask(Title, AskDeleteFromControllersText))
        return false;
    // The delete lines are built before the row goes, because cardLines reads the row. An
    // unsendable number skips the send but the row is still deleted.
    if (isSendable(card)) {
        download::SendJob job;
        job.operation = SendOp::DeleteCardList;
        job.lines = cardLines(card, SendOp::DeleteCardList);
        if (!job.lines.isEmpty())
            m_send.run(job);
    }
    if (!gotoCard(card))
        return false;
    t.remove();
    // After the delete the list moves to its first row.
    t.first();
    m_changed = true;
    announce(u'D', card);
    return true;
}

// Numbers are zero-padded to six digits, so 7 to 9 gives "000007" to "000009". Present numbers are
// skipped and not counted, and from greater than to adds nothing. Each new row gets fixed
// placeholder particulars, with today as both start and end date.
int TCardUsers::batchAdd(int from, int to, const std::function<void(const QString&)>& progress)
{
    int added = 0;
    const QString today = dateText(m_clock.now().date());
    db::Table& t = m_module.table(ClientTable::User);
    // One look-up table for the whole range: opening one per card reads a page each time.
    db::Table look(m_module.database(), t.tableName());
    look.setIndexName(QStringLiteral("I_CARDNO"));
    look.open();
    for (int n = from; n <= to; ++n) {
        const QString cardNo = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
        if (look.findKey({cardNo}))
            continue;
        if (progress)
            progress(cardNo);
        t.insert();
        t.setFieldText(QStringLiteral("T_CARDNO"), cardNo);
        t.setFieldText(QStringLiteral("T_STAFFC"), QStringLiteral("STAFF") + cardNo);
        t.setFieldText(QStringLiteral("T_STAFFN"), QStringLiteral("NAME") + cardNo);
        t.setFieldText(QStringLiteral("T_ACCESS"), QStringLiteral("01"));
        t.setFieldText(QStringLiteral("T_DEPART"), QStringLiteral("EDP"));
        t.setFieldText(QStringLiteral("T_TITLE"), QStringLiteral("MD"));
        t.setFieldText(QStringLiteral("T_ACTIVE"), QStringLiteral("Y"));
        t.setFieldText(QStringLiteral("T_SDATE"), today);
        t.setFieldText(QStringLiteral("T_EDATE"), today);
        t.post();
        ++added;
        m_changed = true;
        const QString record = noticeRecord(u'A', cardNo, QStringLiteral("NAME") + cardNo, QStringLiteral("MD"),
                                            QStringLiteral("EDP"), {}, {}, {}, {});
        // Each notice waits for an answer. With none, the tone output beeps if one was set, and
        // the record is sent once more without waiting.
        if (!m_notices.send(record, true)) {
            if (m_tones)
                m_tones->systemBeep();
            m_notices.send(record, false);
        }
    }
    return added;
}

// Text fields come back trimmed. active is false only for a stored "N" and male only for "F", so
// blank fields read as active and male. photo stays Keep while photoBytes holds the stored
// picture.
std::optional<CardInput> TCardUsers::read(const QString& cardNo)
{
    db::Table& t = m_module.table(ClientTable::User);
    if (!gotoCard(cardNo.trimmed()))
        return std::nullopt;
    const auto f = [&t](const char* column) { return t.fieldText(QLatin1String(column)).trimmed(); };
    CardInput c;
    c.cardNo = f("T_CARDNO");
    c.staffCode = f("T_STAFFC");
    c.staffName = f("T_STAFFN");
    c.icNo = f("T_ICNO");
    c.vehicleNo = f("T_CARNO");
    c.notes = QString::fromUtf8(t.fieldBytes(QStringLiteral("T_MEMO")));
    c.access = f("T_ACCESS");
    c.floorAccess = f("T_FLRACC");
    c.department = f("T_DEPART");
    c.title = f("T_TITLE");
    c.active = f("T_ACTIVE") != u"N";
    c.birth = storedDate(f("T_DOB"));
    c.start = storedDate(f("T_SDATE"));
    c.end = storedDate(f("T_EDATE"));
    c.shift = f("T_SHIFT");
    for (int i = 0; i < 4; ++i)
        c.misc[size_t(i)] = t.fieldText(QStringLiteral("T_MISC%1").arg(i + 1)).trimmed();
    c.male = f("T_SEX") != u"F";
    c.photoBytes = t.fieldBytes(QStringLiteral("T_PHOTO"));
    return c;
}

// Returns nothing when the card is not found or cardData yields no data. A delete skips the
// access-level look-up. Otherwise a missing level shows one notice per controller and adds no
// lines.
QStringList TCardUsers::cardLines(const QString& cardNo, SendOp operation)
{
    QStringList out;
    db::Table& users = m_module.table(ClientTable::User);
    if (!gotoCard(cardNo.trimmed()))
        return out;
    const auto data = download::cardData(download::fieldsOf(users), m_clock.now().date(),
                                         download::CardBlanks::AsZeros);
    if (!data)
        return out;
    const bool removing = operation == SendOp::DeleteCardList;
    const bool levelFound =
        removing || m_module.table(ClientTable::Access).findKey({users.fieldText(QStringLiteral("T_ACCESS"))});
    db::Table& controllers = m_module.table(ClientTable::ControllerReadOnly);
    // Controllers are walked in table order; each prefix comes from its name, trimmed bus number
    // and address.
    for (controllers.first(); !controllers.eof(); controllers.next()) {
        const QString prefix = lines::controllerPrefix(controllers.fieldText(QStringLiteral("T_NAME")),
                                                       controllers.fieldText(QStringLiteral("T_BUSNO")).trimmed().toInt(),
                                                       controllers.fieldText(QStringLiteral("T_ADDR")).trimmed().toInt());
        if (!levelFound) {
            m_boxes.notice(Title, u'[' + data->card + QStringLiteral("] - ") + LevelNotFoundText);
            continue;
        }
        // A delete needs only prefix plus card number; other operations get the controller's
        // card-group lines.
        if (removing)
            out << prefix + data->card;
        else
            out << lines::controllerCardGroup(prefix, *data);
    }
    return out;
}

// Without waiting, success is reported whatever the reply; when waiting, any received reply
// counts.
bool LinkCardUserNotices::send(const QString& record, bool wait)
{
    const link::CommandReply reply = m_link.sendCommand(QLatin1String(Command), record, wait);
    return !wait || reply.received;
}

// A separate table on the list's own index leaves the shared table's position alone; names come
// out trimmed, in index order.
QStringList TCardUsers::pickList(ClientTable table)
{
    db::Table t(m_module.database(), m_module.table(table).tableName());
    t.setIndexName(QLatin1String(client::tableInfo(table).index));
    t.open();
    QStringList names;
    for (; !t.eof(); t.next())
        names << t.fieldText(QStringLiteral("T_NAME")).trimmed();
    return names;
}

bool TCardUsers::mayExport()
{
    if (!m_module.table(ClientTable::User).isEmpty())
        return true;
    m_boxes.error(Title, NoExportRowsText);
    return false;
}

bool TCardUsers::exportTo(const QString& path, const std::function<void(const QString&)>& progress)
{
    if (!mayExport())
        return false;
    struct Column {
        const char* field;
        int width;
        const char* from;
    };
    // Each entry maps a user column to a character field of the given width in the dBASE file.
    static const Column columns[] = {
        {"F_CARDNO", 6, "T_CARDNO"},   {"F_STAFF", 15, "T_STAFFC"},  {"F_NAME", 35, "T_STAFFN"},
        {"F_DRACC", 2, "T_ACCESS"},    {"F_FLRACC", 2, "T_FLRACC"},  {"F_DEPT", 12, "T_DEPART"},
        {"F_JOB", 12, "T_TITLE"},      {"F_ICNO", 14, "T_ICNO"},     {"F_SEX", 1, "T_SEX"},
        {"F_VEHICLE", 20, "T_CARNO"},  {"F_ACTIVE", 1, "T_ACTIVE"},  {"F_BIRTHDAY", 10, "T_DOB"},
        {"F_SDATE", 10, "T_SDATE"},    {"F_EDATE", 10, "T_EDATE"},   {"F_MISC1", 20, "T_MISC1"},
        {"F_MISC2", 20, "T_MISC2"},    {"F_MISC3", 20, "T_MISC3"},   {"F_MISC4", 20, "T_MISC4"},
    };
    std::vector<dbf::Field> fields;
    for (const Column& c : columns)
        fields.push_back({QLatin1String(c.field), dbf::FieldType::Character, c.width, 0});
    db::Table& users = m_module.table(ClientTable::User);
    // The progress total is the shared table's count, taken before reading starts.
    const int total = users.recordCount();
    // A table of its own in the list's order: the grid keeps its row.
    db::Table rows(m_module.database(), users.tableName());
    rows.setIndexFieldNames(users.keyColumns());
    rows.open();
    std::vector<int> at;
    for (const Column& c : columns)
        at.push_back(rows.definition().columnIndex(QLatin1String(c.from)));
    // A DbfError from removal, creation or writing is shown, and the export returns false.
    try {
        dbf::removeTable(path);
        dbf::Table out = dbf::Table::create(path, fields);
        int n = 0;
        // Rows are read 256 at a time in the list's key order, each page starting after the
        // previous page's last row.
        std::vector<db::Table::PageRow> page = rows.pageAfter(nullptr, 256);
        while (!page.empty()) {
            for (const db::Table::PageRow& r : page) {
                QStringList values;
                for (int i : at)
                    values << r.values.value(i).trimmed();
                out.append(values);
                if (progress)
                    progress(QStringLiteral("Processing -> %1/%2").arg(++n).arg(total));
            }
            // The last row is copied before page is replaced, since pageAfter takes a pointer to
            // it.
            const db::Table::PageRow last = page.back();
            page = rows.pageAfter(&last, 256);
        }
        out.close();
    } catch (const dbf::DbfError& e) {
        m_boxes.error(Title, e.message());
        return false;
    }
    return true;
}

bool TCardUsers::askReload()
{
    return m_boxes.ask(ReloadTitle, ReloadText);
}

QString TCardUsers::caption()
{
    return QStringLiteral("Card User - Total Record : %1").arg(m_module.table(ClientTable::User).recordCount());
}

// Only the first parameter row is read; with no rows all four captions stay empty.
std::array<QString, 4> TCardUsers::userDefinedCaptions()
{
    std::array<QString, 4> out;
    db::Table& param = m_module.table(ClientTable::Param);
    param.first();
    if (param.eof())
        return out;
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = param.fieldText(QStringLiteral("T_USERDEF%1").arg(i + 1)).trimmed();
    return out;
}

// The five fixed orders come first. Each non-empty caption adds its own index, so captions
// {"Grade", "", "Site", ""} add "by Grade" on I_USERDEFINE1 and "by Site" on I_USERDEFINE3.
std::vector<CardUserChoice> TCardUsers::sortChoices(const std::array<QString, 4>& captions)
{
    std::vector<CardUserChoice> out{{QStringLiteral("by Card No"), QStringLiteral("I_CARDNO")},
                                    {QStringLiteral("by Staff Code"), QStringLiteral("I_STAFFC")},
                                    {QStringLiteral("by Staff Name"), QStringLiteral("I_STAFFN")},
                                    {QStringLiteral("by Department"), QStringLiteral("I_DEPART")},
                                    {QStringLiteral("by Job Title"), QStringLiteral("I_TITLE")}};
    for (int i = 0; i < 4; ++i)
        if (!captions[size_t(i)].isEmpty())
            out.push_back({QStringLiteral("by ") + captions[size_t(i)], QStringLiteral("I_USERDEFINE%1").arg(i + 1)});
    return out;
}

std::vector<CardUserChoice> TCardUsers::findChoices(const std::array<QString, 4>& captions)
{
    std::vector<CardUserChoice> out{{QStringLiteral("By Card Number"), QStringLiteral("I_CARDNO")},
                                    {QStringLiteral("By Name"), QStringLiteral("I_STAFFN")},
                                    {QStringLiteral("By Staff Code"), QStringLiteral("I_STAFFC")}};
    for (int i = 0; i < 4; ++i)
        if (!captions[size_t(i)].isEmpty())
            out.push_back({QStringLiteral("By ") + captions[size_t(i)], QStringLiteral("I_USERDEFINE%1").arg(i + 1)});
    return out;
}

// The index is set on each call, since the search table keeps the last one. With no exact match
// the user is told, and the nearest row is taken, or the last row when the nearest lies past the
// end. Only an empty table gives nothing. The key values are returned untrimmed, for locating the
// row in the list.
std::optional<QStringList> TCardUsers::find(const CardUserChoice& choice, const QString& value,
                                            const QStringList& keyColumns)
{
    // The search table, so the grid's own order is never disturbed.
    db::Table& t = m_module.table(ClientTable::FindUser);
    t.setIndexName(choice.index);
    if (!t.isOpen())
        t.open();
    const QString key = choice.index == u"I_CARDNO" ? normalizedCard(value) : value.trimmed();
    if (!t.findKey({key})) {
        m_boxes.notice(Title, NotFoundText);
        t.findNearest({key});
        if (!t.hasRow())
            t.last();
    }
    if (!t.hasRow())
        return std::nullopt;
    QStringList keys;
    for (const QString& column : keyColumns)
        keys << t.fieldText(column);
    return keys;
}

}  // namespace gv::config
