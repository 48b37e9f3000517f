#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

namespace gv::ui {

// The progress of a populate of the combined transaction table, told by
// the thread that runs it and shown by the "Generating Report ...." window.
// The three tell-methods may be called from any thread; the signals reach
// their receivers on the receivers' threads.
//
//   progress.begin(store::populateDays(start, end, today));
//   const auto r = store::populateCombinedTable(db, log, range, today, progress.callback());
//   progress.finish(r.error);
class PopulateProgress : public QObject {
    Q_OBJECT
public:
    struct State {
        QString text;      // "Generating Report ...." once a day's file is read
        QString day;       // that day, "yyyymmdd"
        int value = 0;     // days of the range passed so far
        int maximum = 0;   // days of the range
        bool running = false;
        QString error;     // the failure that ended the last populate
    };

    explicit PopulateProgress(QObject* parent = nullptr);

    // A populate of these days starts.
    void begin(const QStringList& days);
    // A day's file is being read: the populate's progress callback.
    void report(const QString& text, const QString& day);
    // The populate ended; error is empty when it succeeded.
    void finish(const QString& error = {});
    // report() as the populate's callback.
    std::function<void(const QString&, const QString&)> callback();

    State state() const;

Q_SIGNALS:
    void started();
    void changed();
    void finished();

private:
    mutable std::mutex m_lock;
    State m_state;
    QStringList m_days;
};

}  // namespace gv::ui
