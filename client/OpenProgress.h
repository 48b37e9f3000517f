#pragma once

#include <QString>

namespace gv::client {

// The progress window of a long open: a title, then labelled steps with the
// bar's position (0..100).
class IOpenProgress {
public:
    virtual ~IOpenProgress() = default;
    virtual void begin(const QString& title) = 0;
    virtual void step(const QString& label, int position) = 0;
    virtual void end() = 0;
};

}  // namespace gv::client
