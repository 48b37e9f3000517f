#pragma once

#include <QString>

namespace gv::link {
class ClientLink;
}
namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

// What the server hears after the hardware description changed: the
// controllers ("SRC", after the link's controller table is filled again)
// and the doors ("SRD").
class IControllerNotices {
public:
    virtual ~IControllerNotices() = default;
    virtual void controllersChanged() = 0;
    virtual void doorsChanged() = 0;
};

// Over the client link, not waiting for the replies.
class LinkControllerNotices final : public IControllerNotices {
public:
    static constexpr const char* ControllersCommand = "SRC";
    static constexpr const char* DoorsCommand = "SRD";

    LinkControllerNotices(client::TGardovaDB& module, link::ClientLink& link) : m_module(module), m_link(link) {}
    void controllersChanged() override;
    void doorsChanged() override;

private:
    client::TGardovaDB& m_module;
    link::ClientLink& m_link;
};

}  // namespace gv::config
