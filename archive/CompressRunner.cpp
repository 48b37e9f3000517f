/*
 * Runs a compress or expand step directly on the calling thread and hands its error text back
 * through the out-parameter.
 */
#include "archive/CompressRunner.h"

namespace gv::archive {

bool DirectCompressRunner::run(const CompressJob& job, QString* error)
{
    CompressStep step(job, m_translator);
    const bool completed = step.run();
    if (error)
        *error = step.errorText();
    return completed;
}

ICompressRunner& directCompressRunner()
{
    // The function-local static is built once on first use, and every caller shares it.
    static DirectCompressRunner runner;
    return runner;
}

} // namespace gv::archive
