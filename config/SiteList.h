#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace gv {
class IMessageBoxes;
}
namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

// A site as "Edit Site Setting" shows it.
struct SiteInput {
    QString name;
    QString description;
    QString type = QStringLiteral("L");       // "L" local, "M" modem, "N" network
    QString phone;
    bool autoDial = false;
    QString collector = QStringLiteral("C");  // "A" AGENT, "C" NX-20, "V" NX-20A
    QString ipAddress;
};

// The rules of the site list (CSITE through the data module's SiteTable):
// the local site stays as it is, names are unique.
class TSiteList {
public:
    static inline const QString Title = QStringLiteral("Site List");
    static inline const QString BlankNameText = QStringLiteral("Can not leave blank in the Name field!");
    static inline const QString ExistText = QStringLiteral("already exist in the list!");
    static inline const QString NoModifyLocalText = QStringLiteral("Can not modify the local record!");
    static inline const QString NoDeleteLocalText = QStringLiteral("Can not delete the local record!");
    static inline const QString ConfirmDeleteText = QStringLiteral("Delete this record?");
    static inline const QString DefaultIpAddress = QStringLiteral("127.0.0.1");
    static constexpr int NameWidth = 12;

    // Choice captions and their stored codes, in the order shown.
    static QStringList typeCaptions() { return {QStringLiteral("Local"), QStringLiteral("Modem"), QStringLiteral("Network")}; }
    static QStringList typeCodes() { return {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("N")}; }
    static QStringList collectorCaptions() { return {QStringLiteral("AGENT"), QStringLiteral("NX-20"), QStringLiteral("NX-20A")}; }
    static QStringList collectorCodes() { return {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("V")}; }

    TSiteList(client::TGardovaDB& module, IMessageBoxes& boxes);

    // What Add starts with.
    static SiteInput newSite();
    // A change of the site type while adding: phone and address cleared (a
    // network site gets the default address), Auto Dial "No", Data Collector "NX-20".
    static SiteInput withType(SiteInput site, const QString& typeCode);
    static bool isLocal(const QString& name);

    // Each returns false after showing why when the change is refused.
    bool add(const SiteInput& site);
    bool mayModify(const QString& name);
    bool modify(const SiteInput& site);  // the name picks the row and stays
    bool remove(const QString& name);    // asks first
    std::optional<SiteInput> read(const QString& name);

private:
    void write(const SiteInput& site);

    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
};

}  // namespace gv::config
