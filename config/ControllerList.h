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

class IControllerNotices;

// A controller as "Edit Controller" shows it.
struct ControllerInput {
    QString name;
    QString description;
    int bus = 0;      // 0..1
    int address = 0;  // 0..15
    int model = 0;    // the position in modelNames(); -1: none chosen
    QString site = QStringLiteral("Local");
};

// The controller models the editor offers, in the order of their codes.
QStringList modelNames();
// The model code written to T_TYPE for a list position: one hexadecimal digit.
QString modelCode(int position);
// The list position of a stored T_TYPE: a single hexadecimal digit, else -1.
int modelPosition(const QString& storedType);
// The highest door number of a controller of that stored model code.
int highestDoorNumber(const QString& storedType);
// "%02.2d"
QString two(int n);

// The rules of the controller list (CCONTCS through ControllerTable): unique
// by name and by bus and address; closing the list tells the server.
class TControllerList {
public:
    static inline const QString Title = QStringLiteral("View Controller List");
    static inline const QString BlankNameText = QStringLiteral("Can not leave blank in the Name field!");
    static inline const QString ExistText = QStringLiteral("already exist in the list!");
    static inline const QString BusUnitText = QStringLiteral("Bus No & Unit No");
    static inline const QString ConfirmDeleteText = QStringLiteral("Delete this record??");
    static constexpr int NameWidth = 12;
    static constexpr int DescriptionWidth = 30;

    TControllerList(client::TGardovaDB& module, IMessageBoxes& boxes, IControllerNotices& notices);

    bool add(const ControllerInput& c);
    // Name, bus and address stay; description, model and site change.
    bool modify(const ControllerInput& c);
    bool remove(const QString& name);  // asks first
    std::optional<ControllerInput> read(const QString& name);
    // Fills the link's controller table again and sends "SRC".
    void listClosed();

private:
    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    IControllerNotices& m_notices;
};

}  // namespace gv::config
