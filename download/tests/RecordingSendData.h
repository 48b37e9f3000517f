#pragma once

#include "download/SendJob.h"

#include <vector>

namespace gv::download::test {

// Keeps every job it is asked to run; the run numbered cancelAt (from 1)
// reports a cancel.
class RecordingSendData final : public ISendData {
public:
    bool run(const SendJob& job) override
    {
        jobs.push_back(job);
        return int(jobs.size()) != cancelAt;
    }

    std::vector<int> operations() const
    {
        std::vector<int> ops;
        for (const SendJob& j : jobs)
            ops.push_back(int(j.operation));
        return ops;
    }

    std::vector<SendJob> jobs;
    int cancelAt = 0;
};

}  // namespace gv::download::test
