#pragma once

#include <QString>

namespace gv::client {

// Starting the client with the desktop session: a freedesktop autostart entry
// "gvclient.desktop". Written when the parameter row's T_AUTOS is "1";
// otherwise removed, but only when the entry there is one of ours.
class AutoStartEntry {
public:
    static constexpr const char* FileName = "gvclient.desktop";

    // folder: the autostart folder; programPath and programFolder go into the
    // entry's command line.
    AutoStartEntry(QString folder, QString programPath, QString programFolder);

    // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
    static QString defaultFolder();

    QString path() const;
    // The entry's text for this program.
    QString contents() const;
    // Whether an entry of that name exists and was written by us.
    bool isOurs() const;

    // Writes or removes the entry; empty on success, otherwise the message
    // for the operator.
    QString apply(bool startWithSession) const;

    // A desktop-entry command-line argument, quoted when it needs to be.
    static QString quoteArgument(const QString& arg);

private:
    QString m_folder;
    QString m_program;
    QString m_programFolder;
};

}  // namespace gv::client
