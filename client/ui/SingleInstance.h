#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace gv::client {

// One running client per program folder. The first start listens on a local
// socket named after the folder; a later start finds it, asks it to bring
// its window forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance answered (and was asked to come forward).
    bool otherInstanceRunning();
    // Starts listening; false when the socket cannot be made.
    bool listen();

    static QString socketName(const QString& programFolder);

Q_SIGNALS:
    // A later start asked this instance to show its window.
    void raiseRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

}  // namespace gv::client
