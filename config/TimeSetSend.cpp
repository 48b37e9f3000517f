/*
 * Builds one download line per Controller row, made of that controller's prefix followed by a
 * shared payload. All the lines are handed to the send-data window as a single SendJob. Rows are
 * read in pages of 64 rather than by moving the table's cursor.
 */
#include "config/TimeSetSend.h"

#include "client/GardovaDB.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"
#include "download/Lines.h"

namespace gv::config {

QStringList controllerLines(client::TGardovaDB& module, const QString& payload)
{
    db::Table& t = module.table(client::ClientTable::Controller);
    const db::TableDef& def = t.definition();
    const int name = def.columnIndex(QStringLiteral("T_NAME"));
    const int bus = def.columnIndex(QStringLiteral("T_BUSNO"));
    const int addr = def.columnIndex(QStringLiteral("T_ADDR"));
    QStringList lines;
    // Pages leave the table's current row where the controller window has it.
    std::vector<db::Table::PageRow> page = t.pageAfter(nullptr, 64);
    while (!page.empty()) {
        for (const db::Table::PageRow& r : page) {
            // Only the first two characters of T_ADDR count; a non-numeric value gives unit 0.
            const int unit = r.values.value(addr).left(2).trimmed().toInt();
            lines << download::lines::controllerPrefix(r.values.value(name), r.values.value(bus).trimmed().toInt(),
                                                       unit) +
                         payload;
        }
        // A copy of the last row is kept because page is replaced by the call that continues after
        // it.
        const db::Table::PageRow last = page.back();
        page = t.pageAfter(&last, 64);
    }
    return lines;
}

bool sendToEveryController(client::TGardovaDB& module, IMessageBoxes& boxes, const QString& title,
                           download::ISendData& send, download::SendOp operation, const QString& payload)
{
    download::SendJob job;
    job.operation = operation;
    job.lines = controllerLines(module, payload);
    // An empty Controller table shows a notice, and no job is run.
    if (job.lines.isEmpty()) {
        boxes.notice(title, NoControllerText);
        return false;
    }
    send.run(job);
    return true;
}

}  // namespace gv::config
