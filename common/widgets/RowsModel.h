#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <functional>
#include <vector>

namespace gv::ui {

// A read-only grid of text rows: the model of every list the server shows
// (transaction lists, door and controller lists, the simple list windows).
// Header texts pass through the translator when one is set.
class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Translator = std::function<QString(const QString&)>;

    explicit RowsModel(QStringList headers = {}, QObject* parent = nullptr);

    void setTranslator(Translator tr) { m_tr = std::move(tr); }
    void setHeaders(const QStringList& headers);
    // Colours: one per row, or none (default text colour).
    void setRows(std::vector<QStringList> rows, std::vector<QColor> colours = {});
    const std::vector<QStringList>& rows() const { return m_rows; }
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    std::vector<QStringList> m_rows;
    std::vector<QColor> m_colours;
    Translator m_tr;
};

}  // namespace gv::ui
