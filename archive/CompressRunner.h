#pragma once

#include "archive/CompressStep.h"

#include <QString>

namespace gv::archive {

// Runs one compress or expand step for its caller. The program's runner
// shows the "Compress/Expand" window; a caller treats a step that did not
// complete as failed.
class ICompressRunner {
public:
    virtual ~ICompressRunner() = default;
    // Whether the step completed; when not, *error says why (may be empty).
    virtual bool run(const CompressJob& job, QString* error) = 0;
};

// Runs the step on the calling thread, without a window.
class DirectCompressRunner final : public ICompressRunner {
public:
    explicit DirectCompressRunner(TZLBArchive::Translator translator = {}) : m_translator(std::move(translator)) { }
    bool run(const CompressJob& job, QString* error) override;

private:
    TZLBArchive::Translator m_translator;
};

// A DirectCompressRunner without translation.
ICompressRunner& directCompressRunner();

} // namespace gv::archive
