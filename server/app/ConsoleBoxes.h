#pragma once

#include "common/MessageBoxes.h"

#include <functional>

namespace gv::app {

// Message boxes without a display: each box becomes a line for the log and
// every question is answered No (nothing destructive happens unattended).
class ConsolePresenter final : public IMessagePresenter {
public:
    explicit ConsolePresenter(std::function<void(const QString&)> write) : m_write(std::move(write)) {}
    bool present(const MessageRequest& request) override;

private:
    std::function<void(const QString&)> m_write;
};

}  // namespace gv::app
